#pragma once
// Lays a level source out on the cell grid: the tile layers, the "Platforms" rectangles and
// slope polylines, the "Death" lines under the pits, and a plan of the inputs that should get
// the hero through (the level search tool turns it into a frame-exact script).
//
// Heights are counted in cells from the bottom of the map. A floor of height h is solid below
// row h; its walkable top is 9.85 points below the top of row h - 1, which is where the game's
// ground and weak-rock tiles put theirs (9.6 points below the tile's frame top), less a quarter
// point so that stepping from a platform onto such a tile never reads as a wall.

#include <map>
#include <string>
#include <vector>

#include "LevelSource.h"

namespace kblevels {

constexpr double kCell = 32.0;
/// How far the walkable top of a floor lies below the top of its highest cell, in points.
constexpr double kSurfaceDrop = 9.85;

/// An axis-aligned rectangle in points, y measured up from the bottom of the map.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

/// A polyline in points: origin, and points relative to it (y up).
struct Polyline {
    double x = 0, y = 0;
    std::vector<std::pair<double, double>> points;
};

/// The tile layers in the order they are written.
enum class Layer { Background, Terrain, Bonus, Enemy, Player };
constexpr int kLayerCount = 5;
const char* layerName(Layer layer);

struct Level {
    int number = 0;
    int world = 1;
    int rows = 18;
    int columns = 0;
    /// Tile ids + 1 (0 = empty) per layer, index row * columns + column with row 0 at the bottom.
    std::vector<int> tiles[kLayerCount];
    std::vector<Rect> platforms;
    std::vector<Polyline> slopes;
    std::vector<Polyline> deaths;
    /// The input plan, one step per line (format in the level search tool's PlanScript.h).
    std::vector<std::string> plan;
    /// Tiles placed, by "ObjectType".
    std::map<std::string, int> counts;
    std::vector<std::string> errors;

    int gid(Layer layer, int row, int column) const {
        return tiles[static_cast<int>(layer)][static_cast<size_t>(row) * columns + column];
    }
};

/// The walkable top of a floor of height h, in points.
inline double surfaceOf(int h) { return h * kCell - kSurfaceDrop; }

/// Builds the level; problems in the source are reported in `errors` and skipped.
Level buildLevel(const LevelSource& source, int number);

}  // namespace kblevels
