/*
 * Defines the fixed list of tiles and paints the picture that shows them. The list is built once,
 * on first use, and a tile's position in it is its id; the label lookup and the painter both rely
 * on that order. Labels are made from the same loop values as the properties, so a label always
 * describes what its tile carries.
 */
#include "TileCatalog.h"

#include <map>

namespace kblevels {

namespace {

// Gives the shortest decimal text: 0.5 starts as "0.500000" and ends as "0.5", while 2.0 shrinks
// to "2." and then "2". The zeros removed all lie after the point, so a value such as 10 keeps its
// own zero.
std::string number(double value) {
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The order of the add calls fixes the ids. A tile inserted in the middle shifts the id of each
// one after it, and maps already saved hold the old numbers, so new tiles belong at the end.
std::vector<TileKind> buildKinds() {
    std::vector<TileKind> kinds;
    auto add = [&](std::string label, uint32_t colour, std::vector<TileProperty> properties) {
        kinds.push_back({std::move(label), std::move(properties), colour});
    };
    // These take ids 0 to 15, so rock_1 is id 0 and rock_16 is id 15.
    for (int i = 1; i <= 16; ++i)
        add("rock_" + std::to_string(i), 0x6d6a66,
            {{"ObjectType", "", "Rock"}, {"ImageIndex", "", "rock_" + std::to_string(i) + ".png"}});
    for (int v = 1; v <= 4; ++v)
        add("weak_" + std::to_string(v), 0xb07a48,
            {{"ObjectType", "", "WeakRock"},
             {"ImageIndex", "", "weakrock_" + std::to_string(v) + ".png"},
             {"Amount", "int", std::to_string(v)}});
    for (int v = 1; v <= 4; ++v)
        add("ground_" + std::to_string(v), 0x6fa04a,
            {{"ObjectType", "", "Ground"},
             {"ImageIndex", "", "ground_" + std::to_string(v) + ".png"},
             {"Amount", "int", std::to_string(v)}});
    for (int id = 1; id <= 6; ++id)
        add("tut_" + std::to_string(id), 0xf0d040, {{"ObjectType", "", "Tutorial"}, {"ID", "int", std::to_string(id)}});
    add("invisible", 0xc8c8f0, {{"ObjectType", "", "Invisible"}});
    add("start", 0x40c0f0, {{"ObjectType", "", "StartPoint"}});
    add("complete", 0xf04040, {{"ObjectType", "", "Complete"}});
    add("complete_line", 0xf08080, {{"ObjectType", "", "CompleteLine"}});
    add("mutagen", 0x40f070, {{"ObjectType", "", "Mutagen"}});
    add("pizza", 0xf0a030, {{"ObjectType", "", "Pizza"}});
    // The direction goes into the label with its capital letter, as in "fly_Left_0.5", and the
    // label lookup is case-sensitive.
    for (const char* dir : {"Left", "Right"})
        for (double rate : {0.5, 0.7})
            add(std::string("fly_") + dir + "_" + number(rate), 0x8050c0,
                {{"ObjectType", "", "FlyPoison"}, {"MoveDirection", "", dir}, {"Interval", "float", number(rate)}});
    add("dummy", 0xe6c78a, {{"ObjectType", "", "DummyPanda"}});
    for (const char* dir : {"Up", "Down"})
        for (int interval : {2, 3, 4})
            add(std::string("dragon_") + dir + "_" + std::to_string(interval), 0x30a070,
                {{"ObjectType", "", "DragonSpike"},
                 {"MoveDirection", "", dir},
                 {"Interval", "float", std::to_string(interval)}});
    // Run factor x 200 points per second, fuse in seconds.
    for (const auto& [factor, fuse] : std::vector<std::pair<double, double>>{{2.0, 1.5}, {1.5, 2.0}, {2.0, 3.0}})
        add("dog_" + number(factor) + "_" + number(fuse), 0xc86a3a,
            {{"ObjectType", "", "CrazyDog"},
             {"Amount", "int", "1"},
             {"Interval", "float", number(factor)},
             {"Timer", "float", number(fuse)}});
    // "Down" stands on a floor, "Up" hangs from a ceiling, any other text sits on a wall.
    for (const char* dir : {"Down", "Up", "Right"})
        for (int timer : {1, 2, 3})
            add(std::string("spike_") + dir + "_" + std::to_string(timer), 0xd0d0d0,
                {{"ObjectType", "", "Spike"}, {"MoveDirection", "", dir}, {"Timer", "float", std::to_string(timer)}});
    // "Up" hangs from a ceiling and shoots down, "Down" stands on a floor and shoots up.
    for (const char* dir : {"Up", "Down", "Left", "Right"})
        for (double first : {0.5, 1.0, 1.5, 2.0})
            add(std::string("flame_") + dir + "_" + number(first), 0xff7a1e,
                {{"ObjectType", "", "FlameRoot"}, {"MoveDirection", "", dir}, {"Interval", "float", number(first)}});
    return kinds;
}

}  // namespace

const std::vector<TileKind>& tileKinds() {
    // Initialised on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<TileKind> kinds = buildKinds();
    return kinds;
}

// A miss is -1 rather than 0 because 0 is a real tile, rock_1. The map is filled from the tile
// list on the first call.
int tileId(const std::string& label) {
    static const std::map<std::string, int> ids = [] {
        std::map<std::string, int> map;
        const auto& kinds = tileKinds();
        for (size_t i = 0; i < kinds.size(); ++i) map[kinds[i].label] = static_cast<int>(i);
        return map;
    }();
    auto it = ids.find(label);
    return it == ids.end() ? -1 : it->second;
}

std::vector<uint8_t> paintTileset(int& width, int& height) {
    const auto& kinds = tileKinds();
    // Rounds up so that a partly filled last row still gets its space: 75 tiles at 8 per row make
    // 10 rows, the last holding three.
    const int rows = static_cast<int>((kinds.size() + kTilesetColumns - 1) / kTilesetColumns);
    width = kTilesetColumns * kTilePixels;
    height = rows * kTilePixels;
    // Starting from zero leaves the unused cells of the last row fully transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t id = 0; id < kinds.size(); ++id) {
        // Ids run left to right, then down: id 17 lands in column 1 of row 2, at pixel 128, 256.
        const int ox = static_cast<int>(id % kTilesetColumns) * kTilePixels;
        const int oy = static_cast<int>(id / kTilesetColumns) * kTilePixels;
        const uint32_t c = kinds[id].colour;
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        for (int y = 0; y < kTilePixels; ++y)
            for (int x = 0; x < kTilePixels; ++x) {
                const bool frame = x < 6 || y < 6 || x >= kTilePixels - 6 || y >= kTilePixels - 6;
                // A pattern per tile id keeps tiles of one family apart: id+1 stripes of dots.
                const bool dot = ((x / 16) + (y / 16)) % 2 == 0 && (x % 16 < 4) && (y % 16 < 4) &&
                                 ((x / 16) < static_cast<int>(id % 8) + 1);
                // Brightness in percent of the tile's colour. The frame is tested first, so it
                // covers any dot beneath it.
                const int shade = frame ? 60 : dot ? 150 : 100;
                uint8_t* p = &pixels[(static_cast<size_t>(oy + y) * width + ox + x) * 4];
                // Brightened channels can pass 255: 240 at 150 percent is 360, which would wrap to
                // 104 in a byte without the cap.
                p[0] = static_cast<uint8_t>(r * shade / 100 > 255 ? 255 : r * shade / 100);
                p[1] = static_cast<uint8_t>(g * shade / 100 > 255 ? 255 : g * shade / 100);
                p[2] = static_cast<uint8_t>(b * shade / 100 > 255 ? 255 : b * shade / 100);
                p[3] = 255;
            }
    }
    return pixels;
}

}  // namespace kblevels
