// The 45 level files the build ships: what the game needs of each, read back through the
// engine's own tile-map reader, and their regeneration.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "LevelBuilder.h"
#include "LevelReport.h"
#include "LevelSource.h"
#include "TestEnvironment.h"
#include "tilemap/TMXTiledMap.h"

namespace {

namespace fs = std::filesystem;

// Level numbers are 1-based, and the tests split them into worlds of 15, so 45 makes exactly three
// worlds. Changing the count also means revisiting the per-world length rules and the tests that
// loop up to it.
constexpr int kLevels = 45;

// The number is written without padding, so 7 gives Level7.tmx. The generator tests build the same
// name for their output and compare it with this file.
std::string levelPath(int n) {
    return std::string(KOBRISK_LEVELS_ASSET_DIR) + "/sync_assets/Level" + std::to_string(n) + ".tmx";
}

// Binary mode keeps line endings as they are on disk, which the byte-for-byte comparisons below
// depend on. A file that cannot be opened gives an empty string rather than an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Kinds allowed on each tile layer.
const std::map<std::string, std::set<std::string>>& allowedKinds() {
    // Built once on first use, so the returned reference stays valid for the whole run. The keys
    // double as the list of tile layers that inspect() demands of each map.
    static const std::map<std::string, std::set<std::string>> kinds = {
        {"Terrain", {"Rock", "WeakRock", "Ground", "Tutorial", "Invisible", "CompleteLine"}},
        {"Terrain_bg", {"Rock"}},
        {"Bonus", {"Mutagen", "Pizza"}},
        {"Enemy", {"FlyPoison", "DummyPanda", "DragonSpike", "CrazyDog", "Spike", "FlameRoot"}},
        {"Player", {"StartPoint", "Complete"}},
    };
    return kinds;
}

// Columns count from 0, and -1 means the kind was not met. A missing start would still pass "start
// < line", since -1 is less than any real column, so the StartPoint count is what catches it.
struct LevelFacts {
    int columns = 0;
    std::map<std::string, int> counts;  // by kind, all layers
    int startColumn = -1, completeColumn = -1, lineColumn = -1;
    std::set<int> tutorials;
};

// Walks every cell of the required layers and reports problems as non-fatal failures, so one bad
// tile does not hide the rest. The facts returned are therefore usable but possibly incomplete.
LevelFacts inspect(const kb::TMXTiledMap& map, int n) {
    LevelFacts facts;
    facts.columns = map.getWidth();
    for (const auto& [layerName, kinds] : allowedKinds()) {
        const kb::TMXLayer* layer = map.getLayer(layerName);
        if (!layer) {
            ADD_FAILURE() << "level " << n << ": no layer " << layerName;
            continue;
        }
        for (int row = 0; row < layer->getHeight(); ++row)
            for (int c = 0; c < layer->getWidth(); ++c) {
                const uint32_t gid = layer->getTileGIDAt(c, row);
                // In a tile map, gid 0 marks an empty cell and has no tile to look up.
                if (gid == 0) continue;
                const kb::PropertyMap* p = map.getPropertiesForGID(gid);
                if (!p) {
                    ADD_FAILURE() << "level " << n << ": tile without properties on " << layerName;
                    continue;
                }
                const std::string kind = kb::findProperty(*p, "ObjectType").asString();
                EXPECT_TRUE(kinds.count(kind)) << "level " << n << ": \"" << kind << "\" on " << layerName;
                // Counted even when the kind is not allowed on this layer; the failure has been
                // recorded already and the totals cover all layers together.
                ++facts.counts[kind];
                // These three kinds must name their picture; the other kinds are not held to that.
                if (kind == "Rock" || kind == "WeakRock" || kind == "Ground") {
                    EXPECT_FALSE(kb::findProperty(*p, "ImageIndex").asString().empty()) << "level " << n;
                }
                // For each of these columns the last tile scanned wins. Rows are the outer loop,
                // so a finish line drawn over several rows ends with the column of its lowest
                // tile.
                if (kind == "StartPoint") facts.startColumn = c;
                if (kind == "Complete") facts.completeColumn = c;
                if (kind == "CompleteLine") facts.lineColumn = c;
                // A set, so several tiles carrying the same tutorial ID count as one.
                if (kind == "Tutorial") facts.tutorials.insert(kb::findProperty(*p, "ID").asInt());
            }
    }
    return facts;
}

// Maps level number to kunai count from world.json. An unreadable file or a top level that is not
// an array gives an empty table, and the test then stops at "no kunai entry". Entries lacking
// either member are skipped, and a repeated level keeps its last value.
std::map<int, int> kunaiTable() {
    std::map<int, int> kunai;
    rapidjson::Document d;
    const std::string text = readAll(std::string(KOBRISK_LEVELS_ASSET_DIR) + "/sync_assets/world.json");
    d.Parse(text.c_str());
    if (!d.IsArray()) return kunai;
    for (const auto& e : d.GetArray())
        if (e.IsObject() && e.HasMember("level") && e.HasMember("kunainumber"))
            kunai[e["level"].GetInt()] = e["kunainumber"].GetInt();
    return kunai;
}

// Levels must be visited in ascending order, because the longest-level figures carry over from one
// world to the next. The ASSERT lines end the whole test at the first level that breaks them,
// while the EXPECT lines let the loop go on.
TEST(ShippedLevels, EveryLevelHasWhatTheGameNeeds) {
    const std::map<int, int> kunai = kunaiTable();
    std::set<std::string> seen;
    int levelsWithoutDummies = 0;
    int previousWorldLongest = 0, worldLongest = 0;
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        kb::TMXLoadResult loaded = kb::TMXTiledMap::load(levelPath(n));
        ASSERT_TRUE(loaded.map) << loaded.error;
        const kb::TMXTiledMap& map = *loaded.map;
        EXPECT_EQ(map.getTileWidth(), 128);
        EXPECT_EQ(map.getTileHeight(), 128);
        const LevelFacts facts = inspect(map, n);
        // A kind that never occurred has no entry, and at() would throw for it, so absence is
        // turned into 0 first.
        EXPECT_EQ(facts.counts.count("StartPoint") ? facts.counts.at("StartPoint") : 0, 1);
        EXPECT_EQ(facts.counts.count("Complete") ? facts.counts.at("Complete") : 0, 1);
        EXPECT_LT(facts.startColumn, facts.lineColumn);
        EXPECT_LT(facts.lineColumn, facts.completeColumn);    // the finish line comes before the end point
        // With the end point in column 330 the map needs at least 350 columns. At 32 points a
        // column, those 20 columns are 640 points.
        EXPECT_LE(facts.completeColumn + 20, facts.columns);  // a last screen after the end point
        for (const auto& [kind, count] : facts.counts) seen.insert(kind);

        // Regions: rectangles without a type or polylines with points, nothing else.
        const kb::TMXObjectGroup* platforms = map.getObjectGroup("Platforms");
        const kb::TMXObjectGroup* death = map.getObjectGroup("Death");
        ASSERT_TRUE(platforms && death);
        for (const kb::PropertyValue& o : platforms->getObjects()) {
            const kb::PropertyMap& m = o.asMap();
            // One non-zero side is enough to make an object a rectangle. Anything else must be a
            // polyline of two or more points, the fewest that form a segment.
            const bool rect =
                kb::findProperty(m, "width").asFloat() != 0 || kb::findProperty(m, "height").asFloat() != 0;
            if (rect) {
                EXPECT_EQ(kb::findProperty(m, "type").asString(), "");
            } else {
                EXPECT_GE(kb::findProperty(m, "polylinePoints").asList().size(), 2u);
            }
        }
        // Death regions get no rectangle branch: each must be a polyline.
        for (const kb::PropertyValue& o : death->getObjects())
            EXPECT_GE(kb::findProperty(o.asMap(), "polylinePoints").asList().size(), 2u);

        // Length at 250 points (7.8 columns) a second: level 1 at most 45 s, the rest of world 1
        // 35-70 s (the replay checks the frames, waits included), later worlds longer; no world
        // shorter than the one before.
        const int world = (n - 1) / 15 + 1;
        // Level 15 gives 14 / 15 + 1 = world 1 and level 16 gives 15 / 15 + 1 = world 2. At 7.8
        // columns a second the floors of 250, 300 and 600 columns last about 32, 38 and 77
        // seconds.
        EXPECT_GE(facts.columns, n == 1 ? 250 : world == 1 ? 300 : 600);
        if (world == 1) {
            // 351 columns take about 45 seconds and 550 about 70.
            EXPECT_LE(facts.columns, n == 1 ? 351 : 550);
        }
        // True for levels 1, 16 and 31. The finished world's longest level becomes the yardstick
        // before the new world starts counting from 0.
        if ((n - 1) % 15 == 0) {
            previousWorldLongest = worldLongest;
            worldLongest = 0;
        }
        worldLongest = std::max(worldLongest, facts.columns);
        // Integer arithmetic: a previous longest of 960 columns asks for more than 1920 / 3 = 640.
        // In world 1 the yardstick is 0. In world 2 it is at most 550 * 2 / 3 = 366, below the 600
        // floor, so this line only adds something in world 3.
        EXPECT_GT(facts.columns, previousWorldLongest * 2 / 3);

        // Enough kunai for the dummies, the flies and the dragons.
        auto count = [&](const char* kind) { return facts.counts.count(kind) ? facts.counts.at(kind) : 0; };
        const int dummies = count("DummyPanda");
        if (dummies == 0) ++levelsWithoutDummies;
        auto it = kunai.find(n);
        // Has to be fatal, because the next check dereferences the iterator.
        ASSERT_NE(it, kunai.end()) << "no kunai entry";
        // One kunai for each of the three kinds: 4 dummies, 2 flies and 1 dragon need at least 7.
        // Other enemies do not raise the figure.
        EXPECT_GE(it->second, dummies + count("FlyPoison") + count("DragonSpike"));

        // World 1 teaches one control a level: level N (1-6) carries tutorial N.
        if (n <= 6) {
            // An exact match, so a second tutorial ID in the same level fails as well.
            EXPECT_EQ(facts.tutorials, std::set<int>{n});
        }
    }
    EXPECT_LE(levelsWithoutDummies, 5);
    // StartPoint and Complete are left out, since every level has already been checked for exactly
    // one of each.
    for (const char* kind : {"Rock", "WeakRock", "Ground", "Tutorial", "Invisible", "CompleteLine", "Mutagen", "Pizza",
                             "FlyPoison", "DummyPanda", "DragonSpike", "CrazyDog", "Spike", "FlameRoot"})
        EXPECT_TRUE(seen.count(kind)) << kind << " appears in no level";
}

// The report is allocated from doc's allocator, so doc must outlive it. Declaring doc first
// ensures that, as locals are destroyed in reverse order.
TEST(ShippedLevels, KobriskLevelsReportsStartFinishAndOnlyBodiesThatGetBuilt) {
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        rapidjson::Document doc;
        bool ok = false;
        rapidjson::Value report = kobrisk::describeLevelFile(levelPath(n), doc.GetAllocator(), &ok);
        ASSERT_TRUE(ok);
        const rapidjson::Value& map = report["map"];
        EXPECT_TRUE(map["start"]["found"].GetBool());
        EXPECT_TRUE(map["finish"]["found"].GetBool());
        for (const char* group : {"platforms", "death"})
            for (const auto& kind : map[group]["byFixtureType"].GetObject()) {
                // The member names of byFixtureType are the fixture types themselves, so any name
                // besides these two means a region of another shape.
                const std::string name = kind.name.GetString();
                EXPECT_TRUE(name == "rectangle" || name == "polyline") << group << ": " << name;
            }
        for (const auto& layer : report["layers"].GetArray()) EXPECT_EQ(layer["untypedTiles"].GetInt(), 0);
    }
}

// Runs the generator on the shipped sources into a fresh folder and compares each file whole, so
// even a change in whitespace or attribute order fails.
TEST(ShippedLevels, RegeneratingGivesTheSameBytes) {
    const std::string out = kbtest::makeTempDir("kobrisk-levelgen");
    const std::string command =
        std::string(KOBRISK_LEVELGEN_PATH) + " '" + kbtest::sourceDir() + "/assets/levels' '" + out + "' 2>/dev/null";
    // Stops here on a non-zero exit status, which would otherwise be followed by a mismatch for
    // each level.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int n = 1; n <= kLevels; ++n) {
        const std::string name = "Level" + std::to_string(n) + ".tmx";
        EXPECT_EQ(readAll(out + "/" + name), readAll(levelPath(n))) << name << " differs from the build's";
    }
}

// A line the generator skips is a room the designer wrote and the player never meets: every line
// of the shipped sources must be laid out as written.
TEST(ShippedLevels, EverySourceLineIsLaidOut) {
    const fs::path sources = fs::path(kbtest::sourceDir()) / "assets/levels";
    std::vector<std::string> errors;
    const kblevels::RoomTable rooms =
        kblevels::parseRooms(readAll((sources / "Rooms.txt").string()), "Rooms.txt", errors);
    // Room errors are reported once, before the loop, because all levels share this one table.
    for (const std::string& error : errors) ADD_FAILURE() << error;
    for (int n = 1; n <= kLevels; ++n) {
        const std::string name = "Level" + std::to_string(n);
        // A level kept as a map in the sources has no text to lay out.
        if (fs::exists(sources / (name + ".tmx"))) continue;
        const kblevels::LevelSource source =
            kblevels::parseLevelSource(readAll((sources / (name + ".txt")).string()), name + ".txt", rooms);
        for (const std::string& error : source.errors) ADD_FAILURE() << error;
        // Parsing and laying out keep separate error lists, and both must come back empty.
        for (const std::string& error : kblevels::buildLevel(source, n).errors) ADD_FAILURE() << error;
    }
}

// Imitates a level saved by the editor in the source folder, where the picture is reached by a
// relative path. The generator must take that map and put the plain picture name back, giving the
// shipped bytes again.
TEST(ShippedLevels, AMapSavedFromTiledReplacesItsTextSource) {
    const std::string sources = kbtest::makeTempDir("kobrisk-levelsrc");
    const std::string out = kbtest::makeTempDir("kobrisk-levelout");
    std::string edited = readAll(levelPath(7));
    const std::string image = "source=\"kobrisk_tiles.png\"";
    // Without this guard a missing attribute would make replace() throw on npos.
    ASSERT_NE(edited.find(image), std::string::npos);
    edited.replace(edited.find(image), image.size(), "source=\"../../build/assets/sync_assets/kobrisk_tiles.png\"");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the generator reads it.
    std::ofstream(sources + "/Level7.tmx", std::ios::binary) << edited;
    const std::string command = std::string(KOBRISK_LEVELGEN_PATH) + " '" + sources + "' '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readAll(out + "/Level7.tmx"), readAll(levelPath(7)));  // as saved, the picture beside it
}

// Needs tmxrasterizer and skips without it. The tiled program is looked for separately, and only
// the JSON export depends on it.
TEST(ShippedLevels, TiledOpensAndRendersEveryLevel) {
    if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0) GTEST_SKIP() << "Tiled is not installed";
    const bool haveTiled = std::system("command -v tiled >/dev/null 2>&1") == 0;
    const std::string out = kbtest::makeTempDir("kobrisk-render");
    for (int n = 1; n <= kLevels; ++n) {
        const std::string png = out + "/Level" + std::to_string(n) + ".png";
        // A scale of 0.03125 is 1/32, so a 128-pixel tile becomes 4 pixels and a 300-column level
        // 1200 pixels wide. The offscreen platform lets the Qt tools run without a display.
        const std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --scale 0.03125 '" + levelPath(n) + "' '" +
                                    png + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "level " << n;
        std::error_code ec;
        EXPECT_GT(fs::file_size(png, ec), 1000u) << "level " << n;
        if (!haveTiled) continue;
        // Tiled itself reads the map and writes it out again as JSON, layers and tile set intact.
        const std::string json = out + "/Level" + std::to_string(n) + ".json";
        const std::string exportCommand =
            "QT_QPA_PLATFORM=offscreen tiled --export-map json '" + levelPath(n) + "' '" + json + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(exportCommand.c_str()), 0) << "level " << n;
        rapidjson::Document d;
        d.Parse(readAll(json).c_str());
        // Fatal because indexing a member that is not there trips an assertion inside RapidJSON.
        ASSERT_TRUE(d.IsObject() && d.HasMember("layers") && d["layers"].IsArray()) << "level " << n;
        // The five tile layers of allowedKinds() plus the object groups Platforms and Death.
        EXPECT_EQ(d["layers"].Size(), 7u) << "level " << n;
    }
}

}  // namespace
