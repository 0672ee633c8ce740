#pragma once
// The player's settings, one row of the `config` table: music and sound switches, the first-run
// flag and the highest level completed.

#include <string>

#include "core/Ref.h"
#include "data/DataParser.h"

namespace kobrisk {

class ConfigInfo : public kb::Ref {
public:
    ConfigInfo() = default;
    /// A record with the constructor values, autoreleased.
    static ConfigInfo* create();

    /// The shared record, read from the database on first use (the row is inserted when the table
    /// is empty). Never null: while the database can give no row, a process-lived record with the
    /// constructor values is returned and the next call tries the database again.
    static ConfigInfo* getInstance();
    /// Forgets the shared record so the next getInstance reads the database again (tests, simulator).
    static void destroyInstance();

    // SQL texts
    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    static std::string getSelectQuery();
    std::string getInsertQuery() const;
    /// Acts on every row: the table holds one.
    std::string getUpdateQuery() const;
    std::string getDeleteQuery() const;

    // storage
    /// Writes the four stored fields at once; false when the statement failed.
    bool updateConfigInfo();
    /// Deletes every row; always true.
    bool deleteConfigInfo();

    virtual bool init();

    virtual bool getTurnOnMusic() const { return turnOnMusic; }
    virtual void setTurnOnMusic(bool value) { turnOnMusic = value; }
    /// Gates every sound effect and the music volume.
    virtual bool getTurnOnSound() const { return turnOnSound; }
    virtual void setTurnOnSound(bool value) { turnOnSound = value; }
    /// True until the player has pressed Play once.
    virtual bool getIsFirstTime() const { return isFirstTime; }
    virtual void setIsFirstTime(bool value) { isFirstTime = value; }
    /// Not stored.
    virtual bool getIsScheduleNotify() const { return isScheduleNotify; }
    virtual void setIsScheduleNotify(bool value) { isScheduleNotify = value; }
    /// Highest level id completed so far.
    virtual int getMaxLevel() const { return maxLevel; }
    virtual void setMaxLevel(int value) { maxLevel = value; }
    /// Not stored.
    virtual int getCurrMaxLevel() const { return currMaxLevel; }
    virtual void setCurrMaxLevel(int value) { currMaxLevel = value; }

private:
    bool turnOnMusic = true;
    bool turnOnSound = true;
    bool isFirstTime = true;
    bool isScheduleNotify = false;
    int maxLevel = 0;
    int currMaxLevel = 0;
};

/// Reads the columns of `ConfigInfo::getSelectQuery` by position; a flag is on only when it is 1.
class ConfigInfoParser : public DataParser {
public:
    ConfigInfo* parse(SQLite::Statement& statement) override;
};

}  // namespace kobrisk
