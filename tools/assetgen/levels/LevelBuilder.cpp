#include "LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "TileCatalog.h"

namespace kblevels {

const char* layerName(Layer layer) {
    switch (layer) {
        case Layer::Background: return "Terrain_bg";
        case Layer::Terrain: return "Terrain";
        case Layer::Bonus: return "Bonus";
        case Layer::Enemy: return "Enemy";
        case Layer::Player: return "Player";
    }
    return "";
}

namespace {

constexpr int kStartColumn = 3;
constexpr int kFinishRun = 30;    // floor after the finish line: the end point and the camera's last screen
constexpr int kFinishOffset = 7;  // end point, cells after the finish line
// Tested after a segment has been placed, so a level can run past it by that segment and by the
// finish.
constexpr int kMaxColumns = 4000;

struct Column {
    int floor = -1;       // floor height, -1 for none
    bool death = false;   // a pit: a death line runs under it
    int ceiling = -1;     // lowest solid row of a ceiling reaching the top of the map, -1 for none
    bool slope = false;   // walked on through a slope polyline
    double slopeMid = 0;  // height of the slope line over the middle of this column
};

// Prints at most two decimals and strips trailing zeros: 1.50 gives "1.5" and 2.00 gives "2". Tile
// labels such as "flame_Up_1.5" are built with it, so a change of format would break their lookup
// in the catalog. The point stops the stripping, so 100.00 gives "100".
std::string fmt(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

class Builder {
public:
    Builder(const LevelSource& levelSource, int number) : source(levelSource) {
        level.number = number;
        level.world = (number - 1) / 15 + 1;
        level.rows = levelSource.rows;
        h = levelSource.floor;
        level.errors = levelSource.errors;
    }

    Level build() {
        for (const Command& command : source.commands) {
            if (finished) {
                error(command, "segment after \"finish\" (ignored)");
                continue;
            }
            level.plan.push_back("# column " + std::to_string(col) + " (x " + fmt(col * kCell) + "), line " +
                                 std::to_string(command.line) + ": " + command.name);
            apply(command);
            if (col > kMaxColumns) {
                error(command, "level longer than " + std::to_string(kMaxColumns) + " columns; stopping here");
                break;
            }
        }
        if (!finished) {
            level.errors.push_back(source.name + ": no \"finish\"; one is added at the end");
            finish();
        }
        if (column(kStartColumn).floor < 0 || column(kStartColumn).slope) {
            level.errors.push_back(source.name + ": no floor under the start cell; the start gets one");
            column(kStartColumn).floor = std::max(column(kStartColumn).floor, source.floor);
            column(kStartColumn).death = false;
        }
        put(Layer::Player, column(kStartColumn).floor, kStartColumn, "start");
        layOut();
        return std::move(level);
    }

private:
    const LevelSource& source;
    Level level;
    std::vector<Column> columns;
    // (row, column) -> tile label, per layer; written into the grid at the end
    std::map<std::pair<int, int>, std::string> tiles[kLayerCount];
    int col = 0;
    int h = 3;
    bool finished = false;

    Column& column(int c) {
        if (c >= static_cast<int>(columns.size())) columns.resize(c + 1);
        return columns[c];
    }

    void error(const Command& command, const std::string& what) {
        level.errors.push_back(source.name + ":" + std::to_string(command.line) + ": " + command.name + ": " + what);
    }

    void put(Layer layer, int row, int c, const std::string& label) {
        if (row < 0 || row >= level.rows || c < 0) return;
        tiles[static_cast<int>(layer)][{row, c}] = label;
        column(c);
    }

    bool occupied(Layer layer, int row, int c) const { return tiles[static_cast<int>(layer)].count({row, c}) > 0; }

    void plan(const std::string& step) { level.plan.push_back(step); }
    void planAt(double x, const std::string& actions) { plan("x " + fmt(x) + " " + actions); }

    void floorRun(int n) {
        for (int i = 0; i < n; ++i) {
            Column& c = column(col + i);
            c.floor = h;
            c.death = false;
        }
    }

    // Arguments out of range are pulled to the nearest limit without an error, so "run 500"
    // becomes 200 columns.
    static int clampInt(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

    int maxFloor() const { return level.rows - 7; }

    using Segment = void (Builder::*)(const Command&, double);

    /// Lays out one segment at the cursor: the handler its name gives, or an error line.
    void apply(const Command& cmd) {
        static const std::unordered_map<std::string_view, Segment> kSegments = {
            {"run", &Builder::segRun},       {"up", &Builder::segUpOrWall},   {"wall", &Builder::segUpOrWall},
            {"down", &Builder::segDown},     {"pit", &Builder::segPit},       {"ground", &Builder::segGround},
            {"weak", &Builder::segWeak},     {"gate", &Builder::segGate},     {"slope", &Builder::segSlope},
            {"tunnel", &Builder::segTunnel}, {"spikes", &Builder::segSpikes}, {"flame", &Builder::segFlame},
            {"dragon", &Builder::segDragon}, {"fly", &Builder::segFly},       {"dog", &Builder::segDog},
            {"dummy", &Builder::segDummy},   {"pizza", &Builder::segBonus},   {"mutagen", &Builder::segBonus},
            {"ledge", &Builder::segLedge},   {"tut", &Builder::segTut},       {"finish", &Builder::segFinish},
        };
        const auto found = kSegments.find(cmd.name);
        if (found == kSegments.end()) return error(cmd, "unknown segment (ignored)");
        (this->*found->second)(cmd, col * kCell);  // x: the left edge of the cursor column
    }

    /// N columns of floor.
    void segRun(const Command& cmd, double /*x*/) {
        const int w = clampInt(cmd.intArg(0, 8), 1, 200);
        floorRun(w);
        col += w;
    }

    /// The floor steps up K rows; a wall (K of 6 to 8) is climbed by cling, wall jump and double jump.
    void segUpOrWall(const Command& cmd, double x) {
        const int k = clampInt(cmd.intArg(0, 1), 1, 8);
        if (h + k > maxFloor()) return error(cmd, "floor would rise above the map (ignored)");
        const int spikes = clampInt(cmd.intOption("spikes", 0), 0, k);
        const int timer = clampInt(cmd.intOption("timer", 3), 1, 3);
        double takeoff = x;
        if (spikes > 0) {
            // Spikes on the face: the cells just left of the wall, from the floor up.
            for (int r = 0; r < spikes; ++r) put(Layer::Enemy, h + r, col - 1, "spike_Right_" + std::to_string(timer));
            takeoff -= kCell;
        }
        if (k <= 3) planAt(takeoff - 56, "tap");
        else if (k <= 5)
            // Touching the face stops the rise, so the double jump must carry him over it
            // before he reaches it: take off well before and double jump near the top.
            planAt(takeoff - 130, "tap +15 tap");
        else {
            // approach=jump: a running jump into the face, so that he clings as the rise
            // ends; standing at the wall first makes the taps frame-exact. wait=F has him
            // stand there F frames before the tap: however early or late he arrives (by
            // less than F), the climb then starts on the same frame, so an input before the
            // wall and the taps of the climb itself can each come a few frames off.
            // slack=F has him stand F frames (unless wait says otherwise) and cling F frames
            // before the wall jump, which gives the jump and the wall jump room on either side.
            const int slack = clampInt(cmd.intOption("slack", 0), 0, 12);
            const int wait = clampInt(cmd.intOption("wait", slack), 0, 60);
            if (cmd.textOption("approach", "stand") == "jump") {
                planAt(takeoff - 90, "tap");
                plan("anchor tap +16 tap");
            } else {
                plan(wait > 0 ? "blocked +" + std::to_string(wait) + " tap" : "blocked tap");
                plan(slack > 0 ? "anchor +" + std::to_string(slack) + " tap +16 tap" : "anchor tap +16 tap");
            }
        }
        h += k;
    }

    /// The floor steps down K rows.
    void segDown(const Command& cmd, double /*x*/) {
        const int k = clampInt(cmd.intArg(0, 1), 1, 8);
        if (h - k < 1) return error(cmd, "floor would sink below the map (ignored)");
        h -= k;
    }

    /// A gap of W columns with a death line under it; the far side K rows higher or lower.
    void segPit(const Command& cmd, double x) {
        const int w = clampInt(cmd.intArg(0, 2), 1, 5);
        const int rise = clampInt(cmd.intOption("to", 0), -8, 8);
        if (h + rise < 1 || h + rise > maxFloor()) return error(cmd, "landing height out of the map (ignored)");
        for (int i = 0; i < w; ++i) {
            Column& c = column(col + i);
            c.floor = -1;
            c.death = true;
        }
        if (rise >= 5) {
            // The far side is a wall: meeting it stops the rise; the double jump after that
            // runs up the face far enough to cling, then he jumps off it.
            planAt(x - 20, "tap +24 tap");
            plan("anchor tap +16 tap");
        } else if (w + std::max(rise, 0) <= 3 && rise <= 1) {
            planAt(x - 28, "tap");
        } else {
            planAt(x - 20, "tap +16 tap");
        }
        col += w;
        h += rise;
    }

    /// N crumbling ground tiles bridging a pit.
    void segGround(const Command& cmd, double /*x*/) {
        const int w = clampInt(cmd.intArg(0, 4), 1, 12);
        const int v = clampInt(cmd.intOption("v", 1 + level.number % 4), 1, 4);
        for (int i = 0; i < w; ++i) {
            Column& c = column(col + i);
            c.floor = -1;
            c.death = true;
            put(Layer::Terrain, h - 1, col + i, "ground_" + std::to_string(v));
        }
        col += w;
    }

    /// N weak-rock tiles over a pocket D rows deep.
    void segWeak(const Command& cmd, double /*x*/) {
        const int w = clampInt(cmd.intArg(0, 4), 1, 12);
        const int depth = clampInt(cmd.intOption("depth", 3), 1, 3);
        const int v = clampInt(cmd.intOption("v", 1 + level.number % 4), 1, 4);
        if (h - depth < 1) return error(cmd, "floor too low for a pocket (ignored)");
        for (int i = 0; i < w; ++i) {
            Column& c = column(col + i);
            c.floor = h - depth;
            c.death = false;
            put(Layer::Terrain, h - 1, col + i, "weak_" + std::to_string(v));
            for (int r = h - depth; r < h - 1; ++r) put(Layer::Background, r, col + i, "rock_1");
        }
        col += w;
    }

    /// Weak rock before a wall that reaches the top of the map: the way on is a stomp into a tunnel.
    void segGate(const Command& cmd, double x) {
        const int tunnel = clampInt(cmd.intOption("tunnel", 8), 3, 60);
        const int depth = clampInt(cmd.intOption("depth", 4), 4, 6);
        // stomp=air: a wider strip of weak rock, stomped from a jump over its middle;
        // stomp=wall (the default): four tiles, stomped from a jump off the wall.
        const bool fromAir = cmd.textOption("stomp", "wall") == "air";
        const int weak = fromAir ? clampInt(cmd.intOption("weak", 5), 4, 8) : 4;
        const int v = clampInt(cmd.intOption("v", 1 + level.number % 4), 1, 4);
        if (h - depth < 1) return error(cmd, "floor too low for a gate (ignored)");
        const int low = h - depth;
        for (int i = 0; i < weak; ++i) {
            Column& c = column(col + i);
            c.floor = low;
            c.death = false;
            put(Layer::Terrain, h - 1, col + i, "weak_" + std::to_string(v));
            for (int r = low; r < h - 1; ++r) put(Layer::Background, r, col + i, "rock_1");
        }
        for (int i = weak; i < weak + tunnel; ++i) {
            Column& c = column(col + i);
            c.floor = low;
            c.death = false;
            c.ceiling = low + 3;
        }
        if (fromAir)
            // Jump onto the weak rock, double jump, stomp down through its middle, well
            // before the wall: 26 frames at 250 points a second carry him 108 points.
            planAt(x + weak * kCell / 2 - 108, "tap +14 tap +12 swipe-down");
        else
            // The hero stands at the wall; jump, double jump, stomp through the weak rock
            // (to the frame: against the wall he clings as soon as the rise ends).
            plan("blocked tap +10 tap +8 swipe-down");
        col += weak + tunnel;
        h = low;
    }

    /// A polyline platform rising (or falling) K rows over N columns.
    void segSlope(const Command& cmd, double x) {
        const int w = clampInt(cmd.intArg(0, 6), 2, 40);
        const int k = clampInt(cmd.intArg(1, 1), -8, 8);
        if (h + k < 1 || h + k > maxFloor()) return error(cmd, "slope leaves the map (ignored)");
        const double y0 = surfaceOf(h), y1 = surfaceOf(h + k);
        Polyline line;
        line.x = x;
        line.y = y0;
        line.points = {{0, 0}, {w * kCell, y1 - y0}};
        level.slopes.push_back(line);
        for (int i = 0; i < w; ++i) {
            Column& c = column(col + i);
            c.floor = -1;
            c.death = false;
            c.slope = true;
            c.slopeMid = y0 + (y1 - y0) * (i + 0.5) / w;
        }
        col += w;
        h += k;
    }

    /// A ceiling H rows above the floor, with spikes hanging from every other cell if asked.
    void segTunnel(const Command& cmd, double /*x*/) {
        const int w = clampInt(cmd.intArg(0, 10), 2, 80);
        const int height = clampInt(cmd.intOption("height", 3), 2, 6);
        const bool spikes = cmd.intOption("spikes", 0) != 0;
        const int timer = clampInt(cmd.intOption("timer", 2), 1, 3);
        floorRun(w);
        for (int i = 0; i < w; ++i) {
            column(col + i).ceiling = h + height;
            if (spikes && i % 2 == 1 && i < w - 1)
                put(Layer::Enemy, h + height - 1, col + i, "spike_Up_" + std::to_string(timer));
        }
        col += w;
    }

    /// Two columns of floor, then N floor spikes that rise and sink.
    void segSpikes(const Command& cmd, double x) {
        const int w = clampInt(cmd.intArg(0, 6), 1, 14);
        const int timer = clampInt(cmd.intOption("timer", 2), 1, 3);
        floorRun(2 + w);
        for (int i = 0; i < w; ++i) put(Layer::Enemy, h, col + 2 + i, "spike_Down_" + std::to_string(timer));
        planAt(x + 2 * kCell - 40, "wait? 0");
        col += 2 + w;
    }

    /// A flame root at the cursor, shooting the way its argument names.
    void segFlame(const Command& cmd, double x) {
        const std::string dir = cmd.args.empty() ? "Left" : cmd.args[0];
        const double first = cmd.numberOption("interval", 1.0);
        static const double kFirst[] = {0.5, 1.0, 1.5, 2.0};
        double best = kFirst[0];
        for (double f : kFirst)
            if (std::fabs(f - first) < std::fabs(best - first)) best = f;
        std::string label;
        int row = h;
        if (dir == "up") {
            int ceiling = column(col).ceiling;
            if (ceiling < 0 && col > 0) ceiling = column(col - 1).ceiling;
            row = ceiling > 0 ? ceiling - 1 : h + 5;
            label = "flame_Up_";
        } else if (dir == "down") {
            label = "flame_Down_";
        } else if (dir == "left") {
            label = "flame_Left_";
        } else if (dir == "right") {
            label = "flame_Right_";
        } else {
            return error(cmd, "direction must be up, down, left or right (ignored)");
        }
        put(Layer::Enemy, row, col, label + fmt(best));
        if (dir == "up" || dir == "down") planAt(x - 48, "wait? 0");
    }

    /// A pit with a dragon flying up and down it between two invisible markers.
    void segDragon(const Command& cmd, double x) {
        const int width = clampInt(cmd.intOption("width", 3), 2, 4);
        const int top = clampInt(cmd.intOption("top", 5), 3, 8);
        const int interval = clampInt(cmd.intOption("interval", 3), 2, 4);
        const std::string dir = cmd.textOption("dir", "Down") == "Up" ? "Up" : "Down";
        for (int i = 0; i < width; ++i) {
            Column& c = column(col + i);
            c.floor = -1;
            c.death = true;
        }
        const int mid = col + width / 2;
        put(Layer::Terrain, 0, mid, "invisible");
        put(Layer::Terrain, std::min(h + top, level.rows - 1), mid, "invisible");
        put(Layer::Enemy, h + 1, mid, "dragon_" + dir + "_" + std::to_string(interval));
        planAt(x - 60, "wait? 0");
        planAt(x - 28, width <= 3 ? "tap" : "tap +16 tap");
        col += width;
    }

    /// A poison fly above the floor.
    void segFly(const Command& cmd, double x) {
        const std::string dir = cmd.textOption("dir", "Left") == "Right" ? "Right" : "Left";
        const double rate = cmd.numberOption("rate", 0.5) > 0.6 ? 0.7 : 0.5;
        const int height = clampInt(cmd.intOption("height", 0), 0, 4);
        put(Layer::Enemy, h + height, col, "fly_" + dir + "_" + fmt(rate));
        planAt(x - 420, "throw?");
    }

    /// A sleeping crazy dog on the floor.
    void segDog(const Command& cmd, double x) {
        static const char* kDogs[] = {"dog_2_1.5", "dog_1.5_2", "dog_2_3"};
        const int v = clampInt(cmd.intOption("v", 1), 1, 3);
        put(Layer::Enemy, h, col, kDogs[v - 1]);
        planAt(x - 64, "tap");
    }

    /// A training dummy, shot or stomped.
    void segDummy(const Command& cmd, double x) {
        const bool stomp = cmd.textOption("by", "kunai") == "stomp";
        const int height = clampInt(cmd.intOption("height", 0), 0, 5);
        put(Layer::Enemy, h + height, col, "dummy");
        if (stomp) planAt(x - 84, "tap +16 tap +10 swipe-down");
        else planAt(x - 320, "throw");
    }

    /// Bonuses in a row (pizza or mutagen, as the segment is named).
    void segBonus(const Command& cmd, double /*x*/) {
        const int count = clampInt(cmd.intArg(0, 1), 1, 12);
        const int height = clampInt(cmd.intOption("height", 1), -3, 8);
        const int at = clampInt(cmd.intOption("at", 0), -40, 40);
        for (int i = 0; i < count; ++i) put(Layer::Bonus, h + height, col + at + i, cmd.name);
    }

    /// A floating platform.
    void segLedge(const Command& cmd, double /*x*/) {
        const int w = clampInt(cmd.intArg(0, 4), 1, 20);
        const int height = clampInt(cmd.intOption("height", 3), 2, 6);
        const int at = clampInt(cmd.intOption("at", 0), -40, 40);
        const int row = h + height - 1;
        Rect rect{(col + at) * kCell, row * kCell, w * kCell, kCell - kSurfaceDrop};
        level.platforms.push_back(rect);
        for (int i = 0; i < w; ++i) ledgeCells.push_back({row, col + at + i});
    }

    /// A tutorial sign.
    void segTut(const Command& cmd, double /*x*/) {
        const int id = clampInt(cmd.intArg(0, 1), 1, 6);
        put(Layer::Terrain, h, col, "tut_" + std::to_string(id));
    }

    /// The finish line, the end point and a last screen of floor.
    void segFinish(const Command& /*cmd*/, double /*x*/) { finish(); }

    void finish() {
        floorRun(kFinishRun);
        put(Layer::Terrain, h, col + 1, "complete_line");
        put(Layer::Player, h, col + 1 + kFinishOffset, "complete");
        col += kFinishRun;
        finished = true;
    }

    std::vector<std::pair<int, int>> ledgeCells;

    // Solid rock cells: floors, ceilings, the cells under slopes, ledges.
    std::vector<bool> solidMap() {
        const int rows = level.rows, cols = level.columns;
        std::vector<bool> solid(static_cast<size_t>(rows) * cols, false);
        for (int c = 0; c < cols; ++c) {
            const Column& column = columns[c];
            int top = column.floor;
            // Under a slope the rock's drawn top (kSurfaceDrop below its top row's upper edge)
            // is the one nearest the line over the column's middle: the steps straddle the
            // line, half a cell at most above or below his feet, instead of all lying under it.
            if (column.slope) top = static_cast<int>(std::lround((column.slopeMid + kSurfaceDrop) / kCell));
            for (int r = 0; r < std::min(top, rows); ++r) solid[static_cast<size_t>(r) * cols + c] = true;
            if (column.ceiling >= 0)
                for (int r = column.ceiling; r < rows; ++r) solid[static_cast<size_t>(r) * cols + c] = true;
        }
        for (const auto& [r, c] : ledgeCells)
            if (r >= 0 && r < rows && c >= 0 && c < cols) solid[static_cast<size_t>(r) * cols + c] = true;
        return solid;
    }

    void layOut() {
        level.columns = static_cast<int>(columns.size());
        const int rows = level.rows, cols = level.columns;
        for (auto& layer : level.tiles) layer.assign(static_cast<size_t>(rows) * cols, 0);

        // Rock scenery, edged where the rock meets open space.
        const std::vector<bool> solid = solidMap();
        auto isSolid = [&](int r, int c) {
            if (c < 0) c = 0;
            if (c >= cols) c = cols - 1;
            if (r < 0) return true;
            if (r >= rows) return true;
            return static_cast<bool>(solid[static_cast<size_t>(r) * cols + c]);
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (!isSolid(r, c) || occupied(Layer::Terrain, r, c)) continue;
                const bool t = !isSolid(r + 1, c), b = !isSolid(r - 1, c), l = !isSolid(r, c - 1),
                           rt = !isSolid(r, c + 1);
                const int edges = t + b + l + rt;
                int frame = 1;
                if (edges >= 3) frame = 16;
                else if (t && l) frame = 6;
                else if (t && rt) frame = 7;
                else if (b && l) frame = 8;
                else if (b && rt) frame = 9;
                else if (l && rt) frame = 14;
                else if (t && b) frame = 15;
                else if (t) frame = (c * 7 + r) % 5 == 0 ? 13 : 2;
                else if (b) frame = 3;
                else if (l) frame = 4;
                else if (rt) frame = 5;
                else {
                    const int pick = (c * 13 + r * 7 + level.number) % 9;
                    frame = pick == 0 ? 10 : pick == 1 ? 11 : pick == 2 ? 12 : 1;
                }
                put(Layer::Terrain, r, c, "rock_" + std::to_string(frame));
            }

        for (int layer = 0; layer < kLayerCount; ++layer)
            for (const auto& [cell, label] : tiles[layer]) {
                const auto [r, c] = cell;
                if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
                const int id = tileId(label);
                if (id < 0) {
                    level.errors.push_back(source.name + ": no tile \"" + label + "\"");
                    continue;
                }
                level.tiles[layer][static_cast<size_t>(r) * cols + c] = id + 1;
                for (const TileProperty& p : tileKinds()[id].properties)
                    if (p.name == "ObjectType") ++level.counts[p.value];
            }

        // Platforms: one rectangle per run of columns with the same floor, from the map bottom up.
        for (int c = 0; c < cols;) {
            const int f = columns[c].floor;
            int e = c + 1;
            while (e < cols && columns[e].floor == f && !columns[e].slope) ++e;
            if (f >= 0 && !columns[c].slope) level.platforms.push_back({c * kCell, 0, (e - c) * kCell, surfaceOf(f)});
            c = e;
        }
        // Ceilings reach the top of the map. Their underside sits 4 points above the cell edge,
        // so a flame root hanging there does not burst its flames on it at once.
        for (int c = 0; c < cols;) {
            const int f = columns[c].ceiling;
            int e = c + 1;
            while (e < cols && columns[e].ceiling == f) ++e;
            if (f >= 0) {
                const double y = f * kCell + 4;
                level.platforms.push_back({c * kCell, y, (e - c) * kCell, rows * kCell - y});
            }
            c = e;
        }
        // Death lines just above the bottom of every pit, reaching a little into the pit walls.
        for (int c = 0; c < cols;) {
            if (!columns[c].death) {
                ++c;
                continue;
            }
            int e = c + 1;
            while (e < cols && columns[e].death) ++e;
            Polyline line;
            line.x = c * kCell - 8;
            line.y = 6;
            line.points = {{0, 0}, {(e - c) * kCell + 16, 0}};
            level.deaths.push_back(line);
            c = e;
        }
    }
};

}  // namespace

// The builder lives just for this call, so the source need not be kept afterwards.
Level buildLevel(const LevelSource& source, int number) { return Builder(source, number).build(); }

}  // namespace kblevels
