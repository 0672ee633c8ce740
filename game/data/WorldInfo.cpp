/*
 * Maps worlds between the database and reference-counted records, and works out how many stars
 * each needs. Loading reads all rows through the parser, tries once to seed an empty table and
 * read it again, and falls back to records held in memory. Duplicates are dropped before star
 * requirements are given out by position. The column order of the CREATE statement and the
 * positions the parser reads must stay in step.
 */
#include "data/WorldInfo.h"

#include <set>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "core/Log.h"
#include "data/DatabaseQuery.h"
#include "data/StartingProgress.h"
#include "model/GameRules.h"

namespace kobrisk {

namespace {

const char* const kTable = "worlds";
const char* const kId = "id";
const char* const kUnlocked = "unlocked";

constexpr int kStarsNeeded[kWorldCount] = {0, 27, 63};
// 15 levels of 3 stars make 45, so list position 3, the fourth world, needs 3 × 45 = 135.
constexpr int kMaxStarsPerWorld = kLevelsPerWorld * 3;

}  // namespace

WorldInfo* WorldInfo::create(int worldId) {
    auto* record = new WorldInfo();
    record->setWorldId(worldId);
    record->setUnlocked(worldId == 1);
    // Until autorelease the record belongs to this function alone, which is why a failed init
    // deletes it directly.
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    return record;
}

bool WorldInfo::init() { return true; }

void WorldInfo::setLevels(const LevelInfoList& levels) {
    if (&levels == &levelArray) return;
    levelArray = levels;
}

int WorldInfo::starsNeededAtPosition(size_t position) {
    if (position < size_t(kWorldCount)) return kStarsNeeded[position];
    // The game ships three worlds; a longer table (a hand-edited file) keeps the extra worlds for
    // players who have every star of the worlds before them.
    return int(position) * kMaxStarsPerWorld;
}

WorldInfoList WorldInfo::initWorldInfoList() {
    WorldInfoParser parser;
    bool readOk = true;
    RecordArray rows = executeGetMultiRecord(getSelectAllQuery(), parser, &readOk);
    // Seeding is tried only after a read that worked: an empty result from a failed read says
    // nothing about the table, which may still hold real progress.
    if (rows.empty() && readOk && storeMissingStartingProgress())
        rows = executeGetMultiRecord(getSelectAllQuery(), parser, &readOk);
    WorldInfoList worlds;

    if (rows.empty()) {
        // See LevelInfo::initLevelInfoList: a failed read is seeded in memory only.
        if (!readOk) KB_LOGW("database", "worlds could not be read; playing on starting progress that is not stored");
        else KB_LOGW("database", "worlds could not be stored; playing on starting progress that is not stored");
        for (int id = 1; id <= kWorldCount; ++id) worlds.emplace_back(WorldInfo::create(id));
    } else {
        std::set<int> seen;
        for (auto& row : rows) {
            auto* world = static_cast<WorldInfo*>(row.get());
            if (!world) break;
            if (!seen.insert(world->getWorldId()).second) {
                KB_LOGW("database", "world %d is stored twice; using the first row", world->getWorldId());
                continue;
            }
            worlds.emplace_back(world);
        }
    }

    // Runs on the finished list so that a dropped duplicate does not shift positions: rows 1, 1, 2
    // leave world 2 at position 1 with 27 stars, not 63.
    for (size_t i = 0; i < worlds.size(); ++i) worlds[i]->setStarNeeded(starsNeededAtPosition(i));
    return worlds;
}

std::string WorldInfo::getCreateTableQuery() {
    // No key or unique constraint is declared, so the table itself accepts the same id twice;
    // loading has to sort that out.
    return kb::formatString("CREATE TABLE IF NOT EXISTS %s (%s INTEGER DEFAULT 0,%s INTEGER DEFAULT 0);", kTable, kId,
                            kUnlocked);
}

std::string WorldInfo::getSelectAllQuery() { return kb::formatString("SELECT * FROM %s", kTable); }

std::string WorldInfo::getInsertQuery() const {
    return kb::formatString("INSERT INTO %s(%s, %s) VALUES (%d, %d)", kTable, kId, kUnlocked, worldId, int(unlocked));
}

std::string WorldInfo::getUpdateQuery() const {
    return kb::formatString("UPDATE %s SET %s = %d WHERE %s = %d", kTable, kUnlocked, int(unlocked), kId, worldId);
}

std::string WorldInfo::getDeleteQuery() const {
    return kb::formatString("DELETE FROM %s WHERE %s = %d", kTable, kId, worldId);
}

bool WorldInfo::insertInfo() { return executeNonQuery(getInsertQuery()); }

bool WorldInfo::updateInfo() { return executeNonQuery(getUpdateQuery()); }

bool WorldInfo::deleteInfo() {
    executeNonQuery(getDeleteQuery());
    return true;
}

WorldInfo* WorldInfoParser::parse(SQLite::Statement& statement) {
    WorldInfo* record = WorldInfo::create(0);
    record->setWorldId(statement.getColumn(0).getInt());
    // Only the value 1 counts as unlocked; a NULL reads as 0 and so as locked.
    record->setUnlocked(statement.getColumn(1).getInt() == 1);
    return record;
}

}  // namespace kobrisk
