#pragma once
// A minimal PNG encoder (8-bit RGBA, no filtering) for the tile set picture.

#include <cstdint>
#include <string>
#include <vector>

namespace kblevels {

/// The PNG file bytes for width x height RGBA pixels given row by row from the top.
std::string encodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace kblevels
