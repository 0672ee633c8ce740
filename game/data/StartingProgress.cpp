/*
 * Compares the stored ids with the expected ones and inserts just the difference. The reads use a
 * short-lived connection that closes before the write, and each read reports success apart from
 * its result, so a table that failed to read is not mistaken for an empty one. The world ids, read
 * or about to be added, then set how many levels are expected. All inserts go out in a single
 * executeNonQueries call.
 */
#include "data/StartingProgress.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "core/Log.h"
#include "data/DatabaseQuery.h"
#include "model/GameRules.h"

namespace kobrisk {

namespace {

const char* const kTag = "database";
constexpr int kBusyTimeoutMs = 2000;

/// The distinct integer ids of a table; false when the table cannot be read.
bool readIds(SQLite::Database& database, const char* table, std::set<long long>& ids) {
    try {
        SQLite::Statement query(database, kb::formatString("SELECT id FROM %s", table));
        while (query.executeStep()) ids.insert(query.getColumn(0).getInt64());
        return true;
    } catch (const std::exception& e) {
        // The set may already hold ids read before the failure, so callers must go by the returned
        // flag.
        KB_LOGW(kTag, "cannot read the ids of %s: %s", table, e.what());
        return false;
    }
}

// Leaves count untouched on failure, so a count of 0 means an empty table only together with a
// true result.
bool readRowCount(SQLite::Database& database, const char* table, long long& count) {
    try {
        SQLite::Statement query(database, kb::formatString("SELECT count(*) FROM %s", table));
        count = query.executeStep() ? query.getColumn(0).getInt64() : 0;
        return true;
    } catch (const std::exception& e) {
        KB_LOGW(kTag, "cannot count the rows of %s: %s", table, e.what());
        return false;
    }
}

}  // namespace

bool storeMissingStartingProgress() {
    std::set<long long> worldIds, levelIds;
    bool worldsRead = false, levelsRead = false, configRead = false;
    long long configRows = 0;
    try {
        SQLite::Database database(getDatabaseName(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
        worldsRead = readIds(database, "worlds", worldIds);
        // The levels expected depend on the world count, so they are not examined when the worlds
        // could not be read.
        levelsRead = worldsRead && readIds(database, "levels", levelIds);
        configRead = readRowCount(database, "config", configRows);
    } catch (const std::exception& e) {
        KB_LOGW(kTag, "cannot open the database to check the starting rows: %s", e.what());
        return false;
    }

    // Each insert checks again inside the transaction: another copy of the game may have added
    // the row since the read above.
    std::vector<std::string> statements;
    if (worldsRead) {
        for (int id = 1; id <= kWorldCount; ++id) {
            if (worldIds.count(id)) continue;
            statements.push_back(kb::formatString(
                "INSERT INTO worlds(id, unlocked) SELECT %d, %d WHERE NOT EXISTS (SELECT 1 FROM worlds WHERE id = %d)",
                id, int(id == 1), id));
            // Counted for the level rows below: a table with worlds 1, 2 and 4 gains world 3 and
            // so gets levels for four worlds.
            worldIds.insert(id);
        }
    }
    if (levelsRead) {
        const int worldCount = int(std::max<size_t>(worldIds.size(), kWorldCount));
        for (int world = 1; world <= worldCount; ++world) {
            // The end is the next world's first level, excluded: with 15 levels a world, world 2
            // covers 16 to 30.
            for (int id = firstLevelOfWorld(world); id < firstLevelOfWorld(world + 1); ++id) {
                if (levelIds.count(id)) continue;
                statements.push_back(
                    kb::formatString("INSERT INTO levels(id, max_score, lastest_score, star, unlocked, world_id) "
                                     "SELECT %d, 0, 0, 0, %d, %d WHERE NOT EXISTS (SELECT 1 FROM levels WHERE id = %d)",
                                     id, int(id == 1), world, id));
            }
        }
    }
    if (configRead && configRows == 0) {
        statements.push_back(
            "INSERT INTO config(on_music, on_sound, is_first, max_level) SELECT 1, 1, 1, 0 "
            "WHERE NOT EXISTS (SELECT 1 FROM config)");
    }
    // Unreadable tables queue nothing either, so true here does not prove that the rows exist.
    if (statements.empty()) return true;
    KB_LOGI(kTag, "adding %zu missing starting rows", statements.size());
    return executeNonQueries(statements);
}

}  // namespace kobrisk
