#include "GameDb.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace kbdata {

namespace {

// Word for word the game's create statements, in the order the game runs them when it has no
// prepared copy (config, worlds, levels); levels and worlds are read by column position.
const char* const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS config (on_music INTEGER DEFAULT 1,on_sound INTEGER DEFAULT 1,"
    "is_first INTEGER DEFAULT 1,max_level INTEGER DEFAULT 1);",
    "CREATE TABLE IF NOT EXISTS worlds (id INTEGER DEFAULT 0,unlocked INTEGER DEFAULT 0);",
    "CREATE TABLE IF NOT EXISTS levels (id INTEGER DEFAULT 0,max_score INTEGER DEFAULT 0,"
    "lastest_score INTEGER DEFAULT 0,star INTEGER DEFAULT 0,unlocked INTEGER DEFAULT 0,world_id INTEGER);",
};

constexpr int kWorlds = 3, kLevelsPerWorld = 15;

}  // namespace

std::string createGameDb(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string error = "cannot create " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return error;
    }
    std::string error;
    // One transaction, so the file is written once and its change counter is always the same.
    std::string script = "BEGIN;";
    for (const char* statement : kCreateStatements) script += statement;
    // The rows the game would otherwise add on its first launch: a first start then only copies
    // the file and writes nothing (a write waits for the disk, which can take long on a busy one).
    script += "INSERT INTO config(on_music, on_sound, is_first, max_level) VALUES (1, 1, 1, 0);";
    for (int world = 1; world <= kWorlds; ++world)
        script += "INSERT INTO worlds(id, unlocked) VALUES (" + std::to_string(world) + ", " +
                  std::to_string(world == 1 ? 1 : 0) + ");";
    for (int id = 1; id <= kWorlds * kLevelsPerWorld; ++id)
        script += "INSERT INTO levels(id, max_score, lastest_score, star, unlocked, world_id) VALUES (" +
                  std::to_string(id) + ", 0, 0, 0, " + std::to_string(id == 1 ? 1 : 0) + ", " +
                  std::to_string((id - 1) / kLevelsPerWorld + 1) + ");";
    script += "COMMIT;";
    char* message = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot create the tables in " + path + ": " + (message ? message : "unknown error");
        sqlite3_free(message);
    }
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "cannot close " + path;
    return error;
}

}  // namespace kbdata
