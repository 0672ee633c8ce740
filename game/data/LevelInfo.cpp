/*
 * Loads the level records at launch and builds the SQL that stores them. The loader runs the
 * select query, the parser turns each row into a record by column position, and repeated ids are
 * dropped. When no rows can be had, it builds starting levels in memory from the number of worlds
 * already loaded. The create, select and parse code share one column order, so a change to one
 * must be made in all.
 */
#include "data/LevelInfo.h"

#include <set>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "core/Log.h"
#include "data/DataManager.h"
#include "data/DatabaseQuery.h"
#include "data/StartingProgress.h"
#include "model/GameRules.h"

namespace kobrisk {

namespace {

// The database check and the table rebuild spell out these same names themselves, so renaming one
// here alone makes existing files count as damaged.
const char* const kTable = "levels";
const char* const kId = "id";
const char* const kMaxScore = "max_score";
const char* const kLastestScore = "lastest_score";
const char* const kStar = "star";
const char* const kUnlocked = "unlocked";
const char* const kWorldId = "world_id";

}  // namespace

LevelInfo* LevelInfo::create(int levelId) {
    auto* record = new LevelInfo();
    record->setLevelId(levelId);
    // A record that fails here has not reached the autorelease pool yet, so it is deleted
    // directly.
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    return record;
}

// The loader and the parser use the result of create without a null check, which holds only while
// this cannot fail.
bool LevelInfo::init() { return true; }

LevelInfoList LevelInfo::initLevelInfoList() {
    LevelInfoParser parser;
    bool readOk = true;
    RecordArray rows = executeGetMultiRecord(getSelectAllQuery(), parser, &readOk);
    // Seeding is tried only after a successful read that found nothing. The second read overwrites
    // readOk, so the warnings further down describe the latest read.
    if (rows.empty() && readOk && storeMissingStartingProgress())
        rows = executeGetMultiRecord(getSelectAllQuery(), parser, &readOk);
    LevelInfoList levels;

    if (!rows.empty()) {
        KB_LOGD("database", "Level info length: %d", int(rows.size()));
        std::set<int> seen;
        for (auto& row : rows) {
            auto* level = static_cast<LevelInfo*>(row.get());
            if (!level) break;
            KB_LOGD("database", "World id: %d", level->getWorldId());
            // A row stored twice (two first launches at once, before seeding was one
            // transaction) counts once; updates by id keep both copies equal.
            if (!seen.insert(level->getLevelId()).second) {
                KB_LOGW("database", "level %d is stored twice; using the first row", level->getLevelId());
                continue;
            }
            levels.emplace_back(level);
        }
        return levels;
    }

    // A failed read is not proof that the table is empty: storing the seed rows then could put a
    // second set of levels beside the player's own, so the seed stays in memory only.
    if (!readOk) KB_LOGW("database", "levels could not be read; playing on starting progress that is not stored");
    else KB_LOGW("database", "levels could not be stored; playing on starting progress that is not stored");
    // The worlds must be in the DataManager before this runs; with none loaded the list comes back
    // empty.
    int worldCount = DataManager::getInstance()->getWorldNum();
    for (int a = 0; a < worldCount; ++a) {
        // Ids run on across worlds: with N levels per world, a = 1 covers N + 1 to 2N, all in
        // world 2. Only level 1 starts unlocked.
        for (int id = a * kLevelsPerWorld + 1; id <= a * kLevelsPerWorld + kLevelsPerWorld; ++id) {
            LevelInfo* level = LevelInfo::create(id);
            level->setWorldId(a + 1);
            level->setUnlocked(id == 1);
            levels.emplace_back(level);
        }
    }
    return levels;
}

std::string LevelInfo::getCreateTableQuery() {
    // No column is declared unique, so the table itself accepts the same id twice.
    return kb::formatString(
        "CREATE TABLE IF NOT EXISTS %s (%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0,%s INTEGER "
        "DEFAULT 0,%s INTEGER DEFAULT 0,%s INTEGER);",
        kTable, kId, kMaxScore, kLastestScore, kStar, kUnlocked, kWorldId);
}

std::string LevelInfo::getSelectAllQuery() { return kb::formatString("SELECT * FROM %s", kTable); }

std::string LevelInfo::getInsertQuery() const {
    return kb::formatString("INSERT INTO %s(%s, %s, %s, %s, %s, %s ) VALUES (%d, %d, %d, %d, %d, %d )", kTable, kId,
                            kMaxScore, kLastestScore, kStar, kUnlocked, kWorldId, levelId, maxScore, lastestScore, star,
                            int(unlocked), worldId);
}

std::string LevelInfo::getUpdateQuery() const {
    // Matches by id alone: an id with no row changes nothing, yet the statement still succeeds.
    return kb::formatString("UPDATE %s SET %s = %d, %s = %d, %s = %d, %s = %d, %s = %d  WHERE %s = %d", kTable,
                            kMaxScore, maxScore, kLastestScore, lastestScore, kStar, star, kUnlocked, int(unlocked),
                            kWorldId, worldId, kId, levelId);
}

std::string LevelInfo::getDeleteQuery() const {
    return kb::formatString("DELETE FROM %s WHERE %s = %d", kTable, kId, levelId);
}

bool LevelInfo::insertInfo() { return executeNonQuery(getInsertQuery()); }

bool LevelInfo::updateInfo() { return executeNonQuery(getUpdateQuery()); }

bool LevelInfo::deleteLevelInfo() {
    executeNonQuery(getDeleteQuery());
    return true;
}

std::string LevelInfo::serializeJson() const {
    return kb::formatString("{\"level\":%d, \"score\":%d, \"star\":%d}", getLevelId(), getMaxScore(), getStar());
}

LevelInfo* LevelInfoParser::parse(SQLite::Statement& statement) {
    LevelInfo* record = LevelInfo::create(0);
    record->setLevelId(statement.getColumn(0).getInt());
    record->setMaxScore(statement.getColumn(1).getInt());
    record->setLastestScore(statement.getColumn(2).getInt());
    record->setStar(statement.getColumn(3).getInt());
    // Only a stored 1 means unlocked; 0, NULL or another number reads as locked.
    record->setUnlocked(statement.getColumn(4).getInt() == 1);
    record->setWorldId(statement.getColumn(5).getInt());
    return record;
}

LevelInfo* LevelInfoParser::parseList(SQLite::Statement&) { return nullptr; }

}  // namespace kobrisk
