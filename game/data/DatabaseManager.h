#pragma once
// Makes sure the game database exists before anything else touches it: a healthy file is left
// alone, a first launch copies the prepared database from the assets (or creates the tables),
// and a file that cannot be used is kept aside for recovery and replaced by a fresh one.

#include <string>

#include "core/Ref.h"

namespace kobrisk {

struct DatabaseCheckResult;

class DatabaseManager : public kb::Ref {
public:
    /// Created on first call (reading "DATABASE_VERSION_KEY", default 1) and kept for the process.
    static DatabaseManager* getInstance();

    /// Called once at launch, before any statement: initializeDatabase then checkUpdateDatabase.
    void prepareDatabase();
    void initializeDatabase();
    /// Schema migrations; this version of the file needs none.
    void checkUpdateDatabase();

    int getDatabaseVersion() const { return databaseVersion; }

    /// The name an unusable file is kept under: "<path>.broken-<UTC yyyymmdd-hhmmss>" from the
    /// clock, with "-2", "-3"... when that name is taken.
    static std::string brokenFileName(const std::string& path);

private:
    DatabaseManager();

    /// Moves an unusable file (and SQLite's journal files beside it) out of the way; false when
    /// it could not be moved, and then nothing was changed.
    bool keepBrokenFile(const std::string& path, const std::string& reason);
    void createTables();
    /// Keeps a copy of the file aside, then rebuilds each damaged table in one transaction,
    /// carrying over the rows and columns it still has; the intact tables are not touched.
    void rebuildDamagedTables(const std::string& path, const DatabaseCheckResult& check);

    int databaseVersion = 1;
};

}  // namespace kobrisk
