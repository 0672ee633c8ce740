#include "data/DatabaseQuery.h"

#include <exception>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "core/FileUtils.h"
#include "core/Log.h"

namespace kobrisk {

namespace {

const char* const kTag = "database";
const char* const kDatabaseFile = "gamedb";

// Another copy of the game (or the player's sqlite3 shell) may hold the file's lock for a moment;
// waiting a little beats failing the statement and losing the write.
constexpr int kBusyTimeoutMs = 2000;

SQLite::Database openDatabase() {
    // Read-write with create: the flags value 6 the database has always been opened with.
    return SQLite::Database(getDatabaseName(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
}

}  // namespace

std::string getDatabaseName() {
    return kb::formatString("%s/%s", kb::FileUtils::getInstance().getWritablePath().c_str(), kDatabaseFile);
}

bool executeNonQuery(const std::string& sql) { return executeNonQueries({sql}); }

bool executeNonQueries(const std::vector<std::string>& statements) {
    for (const auto& sql : statements) KB_LOGD(kTag, "EXECUTE QUERY: %s", sql.c_str());
    try {
        SQLite::Database database = openDatabase();
        // Immediate: the write lock is taken (or waited for) before anything is read, so two
        // copies of the game never interleave their checks and inserts.
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        for (const auto& sql : statements) database.exec(sql);
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        // The transaction has been rolled back and the connection closed by the time we get here.
        for (const auto& sql : statements) KB_LOGE(kTag, "EXCEPTION EXECUTE NON QUERY: %s", sql.c_str());
        KB_LOGE(kTag, "EXCEPTION EXECUTE NON QUERY: %s", e.what());
        return false;
    }
}

kb::Ref* executeGetOneRecord(const std::string& sql, DataParser& parser) {
    KB_LOGD(kTag, "EXECUTE QUERY: %s", sql.c_str());
    try {
        SQLite::Database database = openDatabase();
        SQLite::Statement query(database, sql);
        kb::Ref* record = nullptr;
        if (query.executeStep()) record = parser.parse(query);
        return record;
    } catch (const std::exception& e) {
        KB_LOGE(kTag, "EXCEPTION executeGetOneRecord: %s", sql.c_str());
        KB_LOGE(kTag, "EXCEPTION executeGetOneRecord: %s", e.what());
        return nullptr;
    }
}

RecordArray executeGetMultiRecord(const std::string& sql, DataParser& parser, bool* succeeded) {
    KB_LOGD(kTag, "EXECUTE QUERY: %s", sql.c_str());
    RecordArray records;
    if (succeeded) *succeeded = true;
    try {
        SQLite::Database database = openDatabase();
        SQLite::Statement query(database, sql);
        while (query.executeStep()) {
            if (kb::Ref* record = parser.parse(query)) records.emplace_back(record);
        }
    } catch (const std::exception& e) {
        KB_LOGE(kTag, "EXCEPTION EXECUTE NON QUERY: %s", sql.c_str());
        KB_LOGE(kTag, "EXCEPTION EXECUTE NON QUERY: %s", e.what());
        if (succeeded) *succeeded = false;
    }
    return records;
}

}  // namespace kobrisk
