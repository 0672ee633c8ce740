#pragma once
// What the game itself makes of a level file: the file read through SimpleMap's own readers
// (create without loadMap, so no hero, no first screen, no physics), then the records waiting in
// the cells counted by kind with the invisible rocks built at load, the start and finish
// searches, and the platform and death regions by fixture type.

#include <rapidjson/document.h>

#include <string>

namespace kb {
class TMXTiledMap;
}

namespace kobrisk {

/// The "map" part of a level's report. `tiles`, when given, is the same file as the tile-map
/// reader delivered it: every "ImageIndex" it uses gets a stand-in frame, so that the objects the
/// map builds at load (invisible rocks, background tiles) exist without the game's sprite sheets.
/// The map's log lines during the read go into "messages" instead of standard error.
rapidjson::Value describeMapReading(const std::string& path, const kb::TMXTiledMap* tiles,
                                    rapidjson::Document::AllocatorType& allocator);

/// The level-file name of a kind ("Ground", "DummyPanda", …), "Complete" for the end tile.
const char* kindName(int kind);

}  // namespace kobrisk
