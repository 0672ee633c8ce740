#pragma once
// Tells whether a database file can hold the game's progress: SQLite's quick check passes and the
// three tables have the columns the records read.

#include <string>

namespace kobrisk {

struct DatabaseCheckResult {
    enum class Status {
        Usable,
        /// Not a database, damaged, or tables or columns missing: no statement can work on it.
        Unusable,
        /// The check itself could not run (busy, no permission, I/O error): say nothing about the file.
        Unknown,
    };
    Status status = Status::Unknown;
    /// What was wrong, for the log; empty when usable.
    std::string description;

    bool usable() const { return status == Status::Usable; }
    bool unusable() const { return status == Status::Unusable; }
};

/// Checks an existing file. It opens the file read-write without creating it, so SQLite may roll
/// back a transaction a crash left behind, exactly as the next statement would; nothing else is
/// written.
DatabaseCheckResult checkDatabaseFile(const std::string& path);

}  // namespace kobrisk
