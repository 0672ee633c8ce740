#include "data/DatabaseManager.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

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

void DatabaseManager::prepareDatabase() {
    initializeDatabase();
    checkUpdateDatabase();
}

void DatabaseManager::initializeDatabase() {
    std::string fullPath = getDatabaseName();

    if (kb::FileUtils::getInstance().isFileExist(fullPath)) {
        DatabaseCheckResult check = checkDatabaseFile(fullPath);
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

std::string DatabaseManager::brokenFileName(const std::string& path) {
    std::time_t seconds = static_cast<std::time_t>(std::floor(kb::Clock::get().now()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; pathExists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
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
