#pragma once
// The one tile set every level uses: which tile stands for which map object, with the tile
// properties the game reads ("ObjectType", "ImageIndex", "Amount", "ID", "MoveDirection",
// "Interval", "Timer"), and the picture each tile shows in Tiled.

#include <cstdint>
#include <string>
#include <vector>

namespace kblevels {

/// 128 file pixels per tile: objects then come out in 32-point cells in the game.
constexpr int kTilePixels = 128;
constexpr const char* kTilesetImage = "kobrisk_tiles.png";
constexpr int kTilesetColumns = 8;

struct TileProperty {
    std::string name;
    std::string type;  ///< "" (text), "int" or "float"
    std::string value;
};

struct TileKind {
    std::string label;  ///< short name used by the builder, e.g. "rock_6", "spike_down_2"
    std::vector<TileProperty> properties;
    uint32_t colour = 0;  ///< RGB of the tile's picture in the tile set image
};

/// Every tile in id order (tile id = index; global id = index + 1).
const std::vector<TileKind>& tileKinds();
/// The tile id for a label; -1 when no tile has it.
int tileId(const std::string& label);

/// The tile set picture: kTilesetColumns tiles per row, each a flat colour with a darker frame
/// and a pattern that tells the families apart. RGBA, row by row from the top.
std::vector<uint8_t> paintTileset(int& width, int& height);

}  // namespace kblevels
