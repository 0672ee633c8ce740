/*
 * Reads one tile from the layer's grid and splits the stored value into id and flip bits.
 */
#include "tilemap/TMXLayer.h"

namespace kb {

uint32_t TMXLayer::getTileGIDAt(int column, int row, uint32_t* flags) const {
    // Cleared first, so a position outside the layer reports no flips.
    if (flags) *flags = 0;
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    uint32_t raw = gids[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    if (flags) *flags = raw & TMX_FLIP_MASK;
    return raw & TMX_GID_MASK;
}

}  // namespace kb
