#include "data/DatabaseManager.h"

#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "core/Clock.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseCheck.h"
#include "data/DatabaseQuery.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "services/NativeBridge.h"

namespace fs = std::filesystem;

namespace kobrisk {

namespace {

const char* const kTag = "database";
const char* const kDatabaseFile = "gamedb";
// SQLite keeps a file's unfinished transaction beside it under these suffixes. A journal left
// next to a fresh file would be played back into it, so they move with the broken file.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

DatabaseManager* DatabaseManager::getInstance() {
    static DatabaseManager* instance = new DatabaseManager();
    return instance;
}

DatabaseManager::DatabaseManager()
    : databaseVersion(kb::UserDefault::getInstance().getIntegerForKey("DATABASE_VERSION_KEY", 1)) {}

namespace {

/// Holds an exclusive lock on the writable folder while a launch looks at and mends the file, so
/// two copies of the game started at once never judge a file the other is still creating.
class PreparationLock {
public:
    explicit PreparationLock(const std::string& folder) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        // A copy of the game that hangs while preparing must not hang this one too.
        for (int waited = 0; waited < kLockWaitMs; waited += 10) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            ::usleep(10 * 1000);
        }
        KB_LOGW(kTag, "could not lock \"%s\" while preparing the database; going on without", folder.c_str());
        ::close(fd);
        fd = -1;
    }
    ~PreparationLock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
    }
    PreparationLock(const PreparationLock&) = delete;
    PreparationLock& operator=(const PreparationLock&) = delete;

private:
    static constexpr int kLockWaitMs = 3000;
    int fd = -1;
};

}  // namespace

void DatabaseManager::prepareDatabase() {
    PreparationLock lock(kb::FileUtils::getInstance().getWritablePath());
    initializeDatabase();
    checkUpdateDatabase();
}

void DatabaseManager::initializeDatabase() {
    std::string fullPath = getDatabaseName();

    // The writable path is looked at where it is, never along the asset search paths.
    if (pathExists(fullPath)) {
        DatabaseCheckResult check = checkDatabaseFile(fullPath);
        if (check.tablesDamaged()) {
            rebuildDamagedTables(fullPath, check);
            return;
        }
        if (!check.unusable()) {
            if (!check.usable())
                KB_LOGW(kTag, "could not check the database (%s); leaving it as it is", check.description.c_str());
            KB_LOGI(kTag, "DB exist");
            return;
        }
        if (!keepBrokenFile(fullPath, check.description)) return;
    }

    std::string asset = kb::formatString("database/%s", kDatabaseFile);
    if (copyFile(asset.c_str(), fullPath.c_str())) {
        DatabaseCheckResult check = checkDatabaseFile(fullPath);
        if (!check.unusable()) {
            KB_LOGI(kTag, "Copy db OK");
            return;
        }
        // A bad asset would otherwise be moved aside and copied again on every launch.
        KB_LOGE(kTag, "the prepared database is unusable (%s); creating the tables instead", check.description.c_str());
        std::error_code ec;
        fs::remove(fullPath, ec);
        for (const char* suffix : kCompanionSuffixes) fs::remove(fullPath + suffix, ec);
    }
    KB_LOGI(kTag, "Copy db FAILED");
    createTables();
}

void DatabaseManager::checkUpdateDatabase() {}

void DatabaseManager::createTables() {
    executeNonQuery(ConfigInfo::getCreateTableQuery());
    executeNonQuery(WorldInfo::getCreateTableQuery());
    executeNonQuery(LevelInfo::getCreateTableQuery());
}

std::string DatabaseManager::brokenFileName(const std::string& path) { return kb::FileUtils::keptAsideName(path); }

namespace {

/// One column of a table as the game creates it, and what a rebuilt row takes when the damaged
/// table lacks it (an SQL expression over the carried row).
struct ColumnSpec {
    const char* name;
    const char* fallback;
};

struct TableSpec {
    const char* name;
    std::vector<ColumnSpec> columns;
    /// The column without which a row cannot be told apart (its rows are then dropped, and the
    /// starting rows fill the table again); null when any row will do.
    const char* key;
    std::string (*createQuery)();
};

const TableSpec kTableSpecs[] = {
    {"config",
     {{"on_music", "1"}, {"on_sound", "1"}, {"is_first", "1"}, {"max_level", "1"}},
     nullptr,
     &ConfigInfo::getCreateTableQuery},
    {"levels",
     {{"id", "0"},
      {"max_score", "0"},
      {"lastest_score", "0"},
      {"star", "0"},
      {"unlocked", "(id = 1)"},
      {"world_id", "(id - 1) / 15 + 1"}},
     "id",
     &LevelInfo::getCreateTableQuery},
    {"worlds", {{"id", "0"}, {"unlocked", "(id = 1)"}}, "id", &WorldInfo::getCreateTableQuery},
};

const TableSpec* findTableSpec(const std::string& name) {
    for (const auto& spec : kTableSpecs)
        if (name == spec.name) return &spec;
    return nullptr;
}

/// Rebuilds one table inside the caller's transaction; the number of rows carried over.
int rebuildTable(SQLite::Database& database, const TableSpec& spec) {
    std::string type;
    {
        SQLite::Statement kind(database,
                               "SELECT type FROM sqlite_master WHERE name = ? AND type IN ('table', 'view', 'index')");
        kind.bind(1, spec.name);
        if (kind.executeStep()) type = kind.getColumn(0).getString();
    }
    const std::string damaged = std::string(spec.name) + "_damaged";
    std::set<std::string> present;
    if (type == "table") {
        database.exec(kb::formatString("DROP TABLE IF EXISTS \"%s\"", damaged.c_str()));
        database.exec(kb::formatString("ALTER TABLE \"%s\" RENAME TO \"%s\"", spec.name, damaged.c_str()));
        SQLite::Statement info(database, kb::formatString("PRAGMA table_info(\"%s\")", damaged.c_str()));
        while (info.executeStep()) present.insert(info.getColumn(1).getString());
    } else if (type == "view") {
        database.exec(kb::formatString("DROP VIEW \"%s\"", spec.name));
    } else if (type == "index") {
        database.exec(kb::formatString("DROP INDEX \"%s\"", spec.name));
    }
    database.exec(spec.createQuery());
    if (type != "table") return 0;

    int carried = 0;
    if (!spec.key || present.count(spec.key)) {
        // Only our own column names reach the statement, never a name read from the file.
        std::string names, values;
        bool any = false;
        for (const auto& column : spec.columns) {
            if (!names.empty()) names += ", ";
            if (!values.empty()) values += ", ";
            names += column.name;
            bool have = present.count(column.name) > 0;
            any = any || have;
            values += have ? std::string(column.name) : std::string(column.fallback);
        }
        if (any) {
            carried = database.exec(kb::formatString("INSERT INTO %s(%s) SELECT %s FROM \"%s\"", spec.name,
                                                     names.c_str(), values.c_str(), damaged.c_str()));
        }
    }
    database.exec(kb::formatString("DROP TABLE \"%s\"", damaged.c_str()));
    return carried;
}

}  // namespace

void DatabaseManager::rebuildDamagedTables(const std::string& path, const DatabaseCheckResult& check) {
    // The file as it was goes aside first, whole, for a person who wants to look at it.
    std::string kept = brokenFileName(path);
    try {
        SQLite::Database source(path, SQLite::OPEN_READONLY, 2000);
        source.backup(kept.c_str(), SQLite::Database::Save);
    } catch (const std::exception& e) {
        KB_LOGE(kTag, "the database has damaged tables (%s) and no copy could be kept (%s); leaving it as it is",
                check.description.c_str(), e.what());
        return;
    }
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE, 2000);
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        std::string carried;
        for (const auto& name : check.damagedTables) {
            const TableSpec* spec = findTableSpec(name);
            if (!spec) continue;
            int rows = rebuildTable(database, *spec);
            carried += kb::formatString("%s%s: %d rows", carried.empty() ? "" : ", ", spec->name, rows);
        }
        transaction.commit();
        KB_LOGW(kTag, "the database had damaged tables (%s); kept a copy as \"%s\" and rebuilt them (%s)",
                check.description.c_str(), kept.c_str(), carried.c_str());
    } catch (const std::exception& e) {
        KB_LOGE(kTag, "could not rebuild the damaged tables (%s): %s; a copy is kept as \"%s\"",
                check.description.c_str(), e.what(), kept.c_str());
    }
}

bool DatabaseManager::keepBrokenFile(const std::string& path, const std::string& reason) {
    std::string kept = brokenFileName(path);
    std::error_code ec;
    fs::rename(path, kept, ec);
    if (ec) {
        KB_LOGE(kTag, "the database is unusable (%s) and could not be moved aside: %s", reason.c_str(),
                ec.message().c_str());
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        std::string companion = path + suffix;
        if (!pathExists(companion)) continue;
        fs::rename(companion, kept + suffix, ec);
        if (ec) {
            KB_LOGE(kTag, "could not move \"%s\" aside (%s); removing it", companion.c_str(), ec.message().c_str());
            fs::remove(companion, ec);
        }
    }
    KB_LOGW(kTag, "the database was unusable (%s); kept as \"%s\", preparing a fresh one", reason.c_str(),
            kept.c_str());
    return true;
}

}  // namespace kobrisk
