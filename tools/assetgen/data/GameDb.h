#pragma once
// The prepared game database shipped as "database/gamedb": the three progress tables, created
// with the very statements the game itself uses, holding the starting rows the game would add on
// first use (the settings row, three worlds and 45 levels, the first of each unlocked).

#include <string>

namespace kbdata {

/// Creates a fresh database file at path (any old file is replaced). Returns an empty string on
/// success, else what went wrong. The same SQLite library always writes the same bytes.
std::string createGameDb(const std::string& path);

}  // namespace kbdata
