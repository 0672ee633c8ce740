#pragma once
// The only way the game talks to its database: three calls that each open the file, do one
// piece of work and close it again, so no connection outlives a call.

#include <string>
#include <vector>

#include "core/Ref.h"
#include "data/DataParser.h"

namespace kobrisk {

/// Records parsed from the rows of one query, in row order; the array holds a reference to each.
using RecordArray = std::vector<kb::RefPtr<kb::Ref>>;

/// The full path of the database file: the writable directory joined with "gamedb".
std::string getDatabaseName();

/// Runs one statement that returns no rows, in its own transaction. False (and logged) on any
/// error, in which case nothing of the statement is kept.
bool executeNonQuery(const std::string& sql);

/// Runs the statements in order in one transaction: either all of them are kept or, on any
/// error (logged), none. A kill at any moment leaves the file as before or as after.
bool executeNonQueries(const std::vector<std::string>& statements);

/// Runs a query and parses its first row; null when there is no row or the query fails (logged).
/// The record is autoreleased.
kb::Ref* executeGetOneRecord(const std::string& sql, DataParser& parser);

/// Runs a query and parses every row. On an error the records parsed before it are returned and
/// `succeeded`, when given, is set false, so callers can tell a failed query from an empty table.
RecordArray executeGetMultiRecord(const std::string& sql, DataParser& parser, bool* succeeded = nullptr);

}  // namespace kobrisk
