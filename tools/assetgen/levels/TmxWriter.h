#pragma once
// Writes a laid-out level as a Tiled map (TMX 1.8, orthogonal, 128-pixel tiles, CSV layers, the
// tile set embedded with its typed tile properties).

#include <string>

#include "LevelBuilder.h"

namespace kblevels {

/// The TMX text of the level. Object positions are file pixels (points x 4), y from the top.
std::string writeTmx(const Level& level);

/// The plan file of the level (one step per line, with a header comment).
std::string writePlan(const Level& level);

}  // namespace kblevels
