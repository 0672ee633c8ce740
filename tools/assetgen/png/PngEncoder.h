#pragma once
// The one PNG encoder of the asset generators: 8-bit RGBA with straight alpha, fixed settings and
// no ancillary chunks, so identical pixels give identical bytes. Each row takes the filter with
// the smallest sum of absolute residuals (the usual heuristic), then zlib at level 9.

#include <cstdint>
#include <vector>

namespace kbpng {

/// The PNG file bytes for width × height pixels, four bytes (R, G, B, A) each, row by row from
/// the top. `rgba` holds at least width × height × 4 bytes.
std::vector<uint8_t> encodeRgba(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace kbpng
