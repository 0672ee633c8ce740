#pragma once
// Tells whether a database file can hold the game's progress: SQLite's quick check passes and the
// three tables have the columns the records read (and which of them do not).

#include <string>
#include <vector>

namespace kobrisk {

struct DatabaseCheckResult {
    enum class Status {
        Usable,
        /// Not a database, or damaged (the quick check fails): no statement can work on it.
        Unusable,
        /// A sound database in which some of the three tables are missing or lack columns; the
        /// others hold the player's rows. `damagedTables` names them.
        TablesDamaged,
        /// The check itself could not run (busy, no permission, I/O error): say nothing about the file.
        Unknown,
    };
    Status status = Status::Unknown;
    /// What was wrong, for the log; empty when usable.
    std::string description;
    /// For TablesDamaged: the tables ("config", "levels", "worlds") that must be rebuilt.
    std::vector<std::string> damagedTables;

    bool usable() const { return status == Status::Usable; }
    bool unusable() const { return status == Status::Unusable; }
    bool tablesDamaged() const { return status == Status::TablesDamaged; }
};

/// Checks an existing file. It opens the file read-write without creating it, so SQLite may roll
/// back a transaction a crash left behind, exactly as the next statement would; nothing else is
/// written.
DatabaseCheckResult checkDatabaseFile(const std::string& path);

}  // namespace kobrisk
