#include "GameDb.h"

#include <sqlite3.h>

#include <cstdio>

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
