#pragma once
// Bare pugixml reading a level file: the anchor the level's cell grid is compared with. The file
// is read from disk and parsed, and every tile layer's CSV is decoded into a grid of tile ids.
// Written on pugixml alone.

#include <cstdint>
#include <string>
#include <vector>

namespace kbanchor {

struct PugixmlLevel {
    int columns = 0, rows = 0;
    std::vector<std::vector<uint32_t>> layers;  // row-major tile ids per layer
    bool ok = false;
};

PugixmlLevel readLevelWithPugixml(const std::string& path);

/// Appends the plain unsigned comma-separated numbers of a CSV layer's text to `gids`, digits
/// decoded by hand.
void decodeCsvIds(const char* text, std::vector<uint32_t>& gids);

}  // namespace kbanchor
