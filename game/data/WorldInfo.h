#pragma once
// One world's (chapter's) progress, one row of the `worlds` table, plus the stars it needs to open.

#include <string>
#include <vector>

#include "core/Ref.h"
#include "data/DataParser.h"
#include "data/LevelInfo.h"

namespace kobrisk {

class WorldInfo;
/// Worlds in table row order; the list holds a reference to each.
using WorldInfoList = std::vector<kb::RefPtr<WorldInfo>>;

class WorldInfo : public kb::Ref {
public:
    WorldInfo() = default;
    /// A record for the id, unlocked only for world 1, autoreleased.
    static WorldInfo* create(int worldId);

    /// Every world of the database in row order (worlds 1 to 3 seeded and stored when the table
    /// is empty), each with its star requirement by list position.
    static WorldInfoList initWorldInfoList();
    /// Stars needed to open the world at a list position: 0, 27, 63, then all stars of the
    /// worlds before it.
    static int starsNeededAtPosition(size_t position);

    // SQL texts
    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    std::string getInsertQuery() const;
    std::string getUpdateQuery() const;
    std::string getDeleteQuery() const;

    // storage: the id and the unlocked flag only
    bool insertInfo();
    bool updateInfo();
    /// Always true.
    bool deleteInfo();

    virtual int getWorldId() const { return worldId; }
    virtual void setWorldId(int value) { worldId = value; }
    virtual bool getUnlocked() const { return unlocked; }
    virtual void setUnlocked(bool value) { unlocked = value; }
    /// Total stars the player needs before the world opens; not stored.
    virtual int getStarNeeded() const { return starNeeded; }
    virtual void setStarNeeded(int value) { starNeeded = value; }
    /// Not stored, and not filled by the game.
    virtual const LevelInfoList& getLevels() const { return levelArray; }
    virtual void setLevels(const LevelInfoList& levels);

    virtual bool init();

private:
    int worldId = 0;
    bool unlocked = false;
    int starNeeded = 0;
    LevelInfoList levelArray;
};

/// Reads a `SELECT *` row of `worlds` by position.
class WorldInfoParser : public DataParser {
public:
    WorldInfo* parse(SQLite::Statement& statement) override;
};

}  // namespace kobrisk
