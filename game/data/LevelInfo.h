#pragma once
// One level's progress, one row of the `levels` table: best and latest score, stars, the
// unlocked flag and the world it belongs to.

#include <string>
#include <vector>

#include "core/Ref.h"
#include "data/DataParser.h"

namespace kobrisk {

class LevelInfo;
/// Levels in table row order; the list holds a reference to each.
using LevelInfoList = std::vector<kb::RefPtr<LevelInfo>>;

class LevelInfo : public kb::Ref {
public:
    LevelInfo() = default;
    /// A record with every field zero and the given id, autoreleased.
    static LevelInfo* create(int levelId);

    /// Every level of the database in row order; when the table holds none, 15 levels per world
    /// of the data manager are seeded (only level 1 unlocked) and stored.
    static LevelInfoList initLevelInfoList();

    // SQL texts
    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    std::string getInsertQuery() const;
    std::string getUpdateQuery() const;
    std::string getDeleteQuery() const;

    // storage
    bool insertInfo();
    /// Writes every field but the id, for the row of this id; false when the statement failed.
    bool updateInfo();
    /// Always true.
    bool deleteLevelInfo();

    /// {"level":<id>, "score":<best score>, "star":<stars>}
    std::string serializeJson() const;

    virtual bool init();

    virtual int getLevelId() const { return levelId; }
    virtual void setLevelId(int value) { levelId = value; }
    virtual int getMaxScore() const { return maxScore; }
    virtual void setMaxScore(int value) { maxScore = value; }
    /// Stored but never changed by the game.
    virtual int getLastestScore() const { return lastestScore; }
    virtual void setLastestScore(int value) { lastestScore = value; }
    /// Best star count, 0 to 3.
    virtual int getStar() const { return star; }
    virtual void setStar(int value) { star = value; }
    virtual bool getUnlocked() const { return unlocked; }
    virtual void setUnlocked(bool value) { unlocked = value; }
    virtual int getWorldId() const { return worldId; }
    virtual void setWorldId(int value) { worldId = value; }

private:
    int levelId = 0;
    int maxScore = 0;
    int lastestScore = 0;
    int star = 0;
    bool unlocked = false;
    int worldId = 0;
};

/// Reads a `SELECT *` row of `levels` by position.
class LevelInfoParser : public DataParser {
public:
    LevelInfo* parse(SQLite::Statement& statement) override;
    /// Not used by the game; always null.
    LevelInfo* parseList(SQLite::Statement& statement);
};

}  // namespace kobrisk
