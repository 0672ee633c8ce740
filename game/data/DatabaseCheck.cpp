#include "data/DatabaseCheck.h"

#include <exception>
#include <iterator>
#include <vector>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/Log.h"

namespace kobrisk {

namespace {

using Status = DatabaseCheckResult::Status;

struct TableShape {
    const char* name;
    std::vector<std::string> columns;
    /// `levels` and `worlds` are read with SELECT * by position, `config` by column name.
    bool ordered;
};

const TableShape kTables[] = {
    {"config", {"on_music", "on_sound", "is_first", "max_level"}, false},
    {"levels", {"id", "max_score", "lastest_score", "star", "unlocked", "world_id"}, true},
    {"worlds", {"id", "unlocked"}, true},
};

// How long to wait for another connection's lock before giving up with "unknown".
constexpr int kBusyTimeoutMs = 2000;

/// The table's columns in order; none when there is no table of that name (a view does not count:
/// the records write to their tables).
std::vector<std::string> columnsOf(SQLite::Database& database, const char* table) {
    std::vector<std::string> columns;
    SQLite::Statement isTable(database, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    isTable.bind(1, table);
    if (!isTable.executeStep() || isTable.getColumn(0).getInt() == 0) return columns;
    SQLite::Statement query(database, kb::formatString("PRAGMA table_info(\"%s\")", table));
    while (query.executeStep()) columns.push_back(query.getColumn(1).getString());
    return columns;
}

// Columns added after ours (a later version of the file) do no harm: the parsers stop at theirs
// and the inserts name their columns.
std::string shapeProblem(const TableShape& shape, const std::vector<std::string>& columns) {
    if (columns.empty()) return kb::formatString("table %s missing", shape.name);
    if (shape.ordered) {
        for (size_t i = 0; i < shape.columns.size(); ++i) {
            if (i >= columns.size() || columns[i] != shape.columns[i])
                return kb::formatString("table %s: column %zu is not %s", shape.name, i, shape.columns[i].c_str());
        }
        return {};
    }
    for (const auto& wanted : shape.columns) {
        bool found = false;
        for (const auto& c : columns) found = found || c == wanted;
        if (!found) return kb::formatString("table %s: column %s missing", shape.name, wanted.c_str());
    }
    return {};
}

bool provesDamage(int errorCode) {
    int primary = errorCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

DatabaseCheckResult checkDatabaseFile(const std::string& path) {
    DatabaseCheckResult result;
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        SQLite::Statement check(database, "PRAGMA quick_check");
        if (!check.executeStep()) return {Status::Unusable, "quick check returned nothing", {}};
        std::string verdict = check.getColumn(0).getString();
        if (verdict != "ok") return {Status::Unusable, "quick check: " + verdict, {}};
        check.reset();

        for (const auto& shape : kTables) {
            std::string problem = shapeProblem(shape, columnsOf(database, shape.name));
            if (problem.empty()) continue;
            if (!result.description.empty()) result.description += "; ";
            result.description += problem;
            result.damagedTables.push_back(shape.name);
        }
        if (result.damagedTables.empty()) result.status = Status::Usable;
        // With none of the tables intact there is nothing of the player's to carry over.
        else if (result.damagedTables.size() == std::size(kTables)) result.status = Status::Unusable;
        else result.status = Status::TablesDamaged;
    } catch (const SQLite::Exception& e) {
        result.status = provesDamage(e.getExtendedErrorCode()) ? Status::Unusable : Status::Unknown;
        result.description = e.what();
    } catch (const std::exception& e) {
        result.status = Status::Unknown;
        result.description = e.what();
    }
    return result;
}

}  // namespace kobrisk
