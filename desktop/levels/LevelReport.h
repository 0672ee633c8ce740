#pragma once
// What kobrisk-levels prints about one level file: its layers with their tiles counted by
// "ObjectType", the number and extent of its "Platforms" and "Death" objects, and under "map"
// what the game's own level reader makes of it (MapReport.h).

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace kb {
class TMXTiledMap;
}

namespace kobrisk {

/// Object positions in the report are in file pixels, x from the map's left, y up from its bottom.
/// A file that cannot be read gives {"file", "error", "map"}; `ok`, when given, says which it was.
rapidjson::Value describeLevelFile(const std::string& path, rapidjson::Document::AllocatorType& allocator,
                                   bool* ok = nullptr);
/// The report of a map already read (without "file").
rapidjson::Value describeLevel(const kb::TMXTiledMap& map, rapidjson::Document::AllocatorType& allocator);

/// The whole output for a list of files: a JSON array, one report per file, pretty-printed.
/// `failures` receives the number of files that could not be read.
std::string describeLevelFiles(const std::vector<std::string>& paths, int* failures = nullptr);

}  // namespace kobrisk
