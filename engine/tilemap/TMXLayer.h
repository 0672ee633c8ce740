#pragma once
// One tile layer of a TMX map: a grid of global tile ids, row 0 at the top as the file stores it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "tilemap/PropertyValue.h"

namespace kb {

/// The top bits of a stored global id say how the tile is mirrored; the rest is the id.
constexpr uint32_t TMX_FLIPPED_HORIZONTALLY = 0x80000000u;
constexpr uint32_t TMX_FLIPPED_VERTICALLY = 0x40000000u;
constexpr uint32_t TMX_FLIPPED_DIAGONALLY = 0x20000000u;
/// Only hexagonal maps use it, but it is masked off everywhere so that it never reads as an id.
constexpr uint32_t TMX_ROTATED_HEXAGONAL_120 = 0x10000000u;
constexpr uint32_t TMX_FLIP_MASK = 0xF0000000u;
constexpr uint32_t TMX_GID_MASK = ~TMX_FLIP_MASK;

class TMXLayer {
public:
    const std::string& getLayerName() const { return name; }
    int getLayerID() const { return id; }
    /// Size in tiles.
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    /// The global id at (column, row counted from the top), flip bits masked off; 0 for an empty
    /// tile or a position outside the layer. `flags`, when given, receives the flip bits.
    uint32_t getTileGIDAt(int column, int row, uint32_t* flags = nullptr) const;
    /// The ids as stored, flip bits included, row by row from the top.
    const std::vector<uint32_t>& getRawTileGIDs() const { return gids; }

    const PropertyMap& getProperties() const { return properties; }
    /// The layer's drawing offset in file pixels, nested group offsets included.
    const Vec2& getOffset() const { return offset; }
    bool isVisible() const { return visible; }
    float getOpacity() const { return opacity; }

private:
    friend class TMXParser;
    std::string name;
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> gids;
    PropertyMap properties;
    Vec2 offset;
    bool visible = true;
    float opacity = 1.0f;
};

}  // namespace kb
