// The level generator on small inline sources: rooms, segments and the TMX they become.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "LevelBuilder.h"
#include "LevelSource.h"
#include "TileCatalog.h"
#include "TmxWriter.h"
#include "tilemap/TMXTiledMap.h"

namespace {

using namespace kblevels;

Level build(const std::string& text, int number = 1) { return buildLevel(parseLevelSource(text, "test.txt"), number); }

int countTiles(const Level& level, Layer layer, const std::string& labelPrefix) {
    int n = 0;
    for (int gid : level.tiles[static_cast<int>(layer)])
        if (gid > 0 && tileKinds()[gid - 1].label.rfind(labelPrefix, 0) == 0) ++n;
    return n;
}

TEST(LevelSource, RoomsExpandAndBadLinesAreReportedAndSkipped) {
    std::vector<std::string> errors;
    const RoomTable rooms = parseRooms("room hop\n run 4\n pit 2\nend\nrun 3\nroom open\n", "Rooms.txt", errors);
    ASSERT_EQ(rooms.count("hop"), 1u);
    EXPECT_EQ(rooms.at("hop").size(), 2u);
    EXPECT_EQ(errors.size(), 2u);  // a segment outside a room, a room without "end"

    const LevelSource source = parseLevelSource("rows 20\nfloor 4\nhop *3\nfloor 2\nrun 5\n", "L.txt", rooms);
    EXPECT_EQ(source.rows, 20);
    EXPECT_EQ(source.floor, 4);
    EXPECT_EQ(source.commands.size(), 7u);  // three rooms of two segments, then the run
    ASSERT_EQ(source.errors.size(), 1u);    // a header line after the first segment
    EXPECT_NE(source.errors[0].find("L.txt:4"), std::string::npos);

    const Level level = build("run 10\nwiggle 3\nfinish\n");
    ASSERT_FALSE(level.errors.empty());
    EXPECT_NE(level.errors[0].find("unknown segment"), std::string::npos);
}

TEST(LevelBuilder, PitSplitsTheFloorAndHasADeathLineUnderIt) {
    const Level level = build("floor 3\nrun 10\npit 3\nrun 10\nfinish\n");
    EXPECT_TRUE(level.errors.empty());
    ASSERT_EQ(level.deaths.size(), 1u);
    const Polyline& death = level.deaths[0];
    EXPECT_LE(death.x, 10 * kCell);
    EXPECT_GE(death.x + death.points.back().first, 13 * kCell);
    EXPECT_LT(death.y, 16);
    // Floors on both sides, none over the pit, each with the walkable top of a ground tile.
    ASSERT_GE(level.platforms.size(), 2u);
    for (const Rect& r : level.platforms) {
        EXPECT_TRUE(r.x + r.width <= 10 * kCell || r.x >= 13 * kCell);
        EXPECT_DOUBLE_EQ(r.y + r.height, 3 * kCell - 9.6 - 0.25);
    }
    // The plan jumps just before the edge.
    ASSERT_FALSE(
        std::none_of(level.plan.begin(), level.plan.end(), [](const std::string& s) { return s == "x 292 tap"; }));
}

TEST(LevelBuilder, GateIsWeakRockBeforeAWallToTheTopOverALowerTunnel) {
    for (const auto& [source, weak] : {std::pair<const char*, int>{"gate tunnel=8", 4},
                                       {"gate tunnel=8 stomp=air", 5},
                                       {"gate tunnel=8 stomp=air weak=7", 7}}) {
        SCOPED_TRACE(source);
        const Level level = build(std::string("floor 6\nrun 10\n") + source + "\nrun 10\nfinish\n");
        EXPECT_TRUE(level.errors.empty());
        EXPECT_EQ(countTiles(level, Layer::Terrain, "weak_"), weak);
        for (int c = 10; c < 10 + weak; ++c) EXPECT_GT(level.gid(Layer::Terrain, 5, c), 0) << c;
        const auto wall =
            std::find_if(level.platforms.begin(), level.platforms.end(),
                         [wallX = (10 + weak) * kCell](const Rect& r) { return r.x == wallX && r.y > 0; });
        ASSERT_NE(wall, level.platforms.end());
        EXPECT_DOUBLE_EQ(wall->y + wall->height, level.rows * kCell);  // no way over it
        EXPECT_DOUBLE_EQ(wall->width, 8 * kCell);
        // From the air the stomp comes down on the middle of the weak rock, 108 points (26
        // frames) after the take-off; otherwise from a jump off the wall.
        const std::string step = weak == 4
                                     ? "blocked tap +10 tap +8 swipe-down"
                                     : "x " + std::to_string(static_cast<int>(10 * kCell + weak * kCell / 2 - 108)) +
                                           " tap +14 tap +12 swipe-down";
        EXPECT_NE(std::find(level.plan.begin(), level.plan.end(), step), level.plan.end()) << step;
    }
}

TEST(LevelBuilder, WallPlansTheClimbFromStandingARunningJumpOrAWaitAtItsFoot) {
    // wait=F: he stands F frames at the foot first. slack=F: he stands F frames and clings F
    // frames before the wall jump, so that neither tap is tied to the frame he stops or clings on.
    for (const auto& [source, first, second] :
         {std::tuple<const char*, const char*, const char*>{"wall 6", "blocked tap", "anchor tap +16 tap"},
          {"wall 6 wait=24", "blocked +24 tap", "anchor tap +16 tap"},
          {"wall 6 approach=jump", "x 134 tap", "anchor tap +16 tap"},
          {"wall 6 slack=8", "blocked +8 tap", "anchor +8 tap +16 tap"},
          {"wall 6 slack=8 wait=20", "blocked +20 tap", "anchor +8 tap +16 tap"},
          {"wall 6 approach=jump slack=8", "x 134 tap", "anchor tap +16 tap"}}) {
        SCOPED_TRACE(source);
        const Level level = build(std::string("floor 3\nrun 7\n") + source + "\nrun 10\nfinish\n");
        EXPECT_TRUE(level.errors.empty());
        const auto step = std::find(level.plan.begin(), level.plan.end(), std::string(first));
        ASSERT_NE(step, level.plan.end()) << first;
        ASSERT_NE(step + 1, level.plan.end());
        EXPECT_EQ(*(step + 1), second);  // cling, jump off, double jump over the top
    }
}

TEST(LevelBuilder, RockUnderASlopeFollowsItsLine) {
    // Rocks are only drawn; the walkable line is the polyline. Over every column the drawn
    // ground lies within half a cell of the line's middle, above or below it.
    for (const auto& [width, rise] : {std::pair{8, 2}, std::pair{6, 1}, std::pair{8, -2}, std::pair{4, 3}}) {
        SCOPED_TRACE(std::to_string(width) + " " + std::to_string(rise));
        const Level level = build("floor 5\nrun 10\nslope " + std::to_string(width) + " " + std::to_string(rise) +
                                  "\nrun 10\nfinish\n");
        ASSERT_TRUE(level.errors.empty());
        ASSERT_EQ(level.slopes.size(), 1u);
        const Polyline& line = level.slopes[0];
        int above = 0, below = 0;
        for (int c = 10; c < 10 + width; ++c) {
            int top = level.rows;
            while (top > 0 && level.gid(Layer::Terrain, top - 1, c) == 0) --top;
            const double drawn = surfaceOf(top);
            const double middle = line.y + line.points[1].second * (c - 10 + 0.5) / width;
            EXPECT_LE(std::fabs(drawn - middle), kCell / 2 + 0.01) << "column " << c;
            (drawn > middle ? above : below) += drawn != middle;
        }
        EXPECT_GT(above, 0);  // not every step drawn under the line, where he would float over it
        EXPECT_GT(below, 0);
    }
}

TEST(LevelBuilder, SegmentsPlaceTheirObjects) {
    const Level level = build(
        "floor 3\nrun 12\ntut 2\nrun 4\nslope 8 2\nrun 6\nground 5\nrun 6\ndragon width=3\nrun 6\n"
        "tunnel 6 spikes=1\nrun 4\nup 2 spikes=1\nrun 4\ndummy\nrun 3\nfly\nrun 3\ndog\npizza 3 height=1\nmutagen "
        "height=3\n"
        "flame left\nrun 4\nspikes 4\nfinish\n");
    EXPECT_TRUE(level.errors.empty()) << level.errors[0];
    auto kinds = [&](const char* kind) { return level.counts.count(kind) ? level.counts.at(kind) : 0; };
    EXPECT_EQ(kinds("Tutorial"), 1);
    EXPECT_EQ(kinds("Ground"), 5);
    EXPECT_EQ(kinds("Invisible"), 2);
    EXPECT_EQ(kinds("DragonSpike"), 1);
    EXPECT_EQ(kinds("Spike"), 2 + 1 + 4);  // ceiling (every other cell), wall, floor
    EXPECT_EQ(kinds("DummyPanda"), 1);
    EXPECT_EQ(kinds("Pizza"), 3);
    EXPECT_EQ(kinds("StartPoint"), 1);
    EXPECT_EQ(kinds("Complete"), 1);
    EXPECT_EQ(kinds("CompleteLine"), 1);
    ASSERT_EQ(level.slopes.size(), 1u);
    EXPECT_DOUBLE_EQ(level.slopes[0].points[1].first, 8 * kCell);
    EXPECT_DOUBLE_EQ(level.slopes[0].points[1].second, 2 * kCell);
    EXPECT_EQ(level.deaths.size(), 2u);  // under the crumbling ground and under the dragon
}

TEST(LevelBuilder, MissingFinishAndStartFloorAreMendedWithAMessage) {
    const Level level = build("pit 5\nrun 3\n");
    EXPECT_EQ(level.counts.at("Complete"), 1);
    EXPECT_EQ(level.counts.at("StartPoint"), 1);
    EXPECT_GE(level.errors.size(), 2u);
}

TEST(TmxWriter, TheEngineReadsTheLayersTypedPropertiesAndObjects) {
    const Level level = build("floor 3\nrun 12\npit 2\nslope 6 1\nrun 6\ndog v=2\nrun 8\nfinish\n", 17);
    const std::string tmx = writeTmx(level);
    kb::TMXTiledMap* map = kb::TMXTiledMap::createWithXML(tmx, "");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTileWidth(), kTilePixels);
    EXPECT_EQ(map->getWidth(), level.columns);
    for (const char* name : {"Terrain", "Terrain_bg", "Bonus", "Enemy", "Player"})
        EXPECT_NE(map->getLayer(name), nullptr) << name;
    const kb::PropertyMap* dog = map->getPropertiesForGID(static_cast<uint32_t>(tileId("dog_1.5_2") + 1));
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(kb::findProperty(*dog, "ObjectType").asString(), "CrazyDog");
    EXPECT_EQ(kb::findProperty(*dog, "Amount").getType(), kb::PropertyValue::Type::Int);
    EXPECT_FLOAT_EQ(kb::findProperty(*dog, "Interval").asFloat(), 1.5f);
    const kb::TMXObjectGroup* platforms = map->getObjectGroup("Platforms");
    ASSERT_NE(platforms, nullptr);
    EXPECT_EQ(platforms->getObjects().size(), level.platforms.size() + level.slopes.size());
    // A polyline's points come back as file pixels with y downward: the slope rises 32 points.
    const kb::PropertyMap& slope = platforms->getObjects().back().asMap();
    const kb::PropertyList& points = kb::findProperty(slope, "polylinePoints").asList();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(kb::findProperty(points[1].asMap(), "y").asFloat(), -128.0f);
    // Rectangles come back with y up from the map bottom to their bottom edge.
    const kb::PropertyMap& floor = platforms->getObjects().front().asMap();
    EXPECT_FLOAT_EQ(kb::findProperty(floor, "y").asFloat(), 0.0f);
    EXPECT_EQ(writeTmx(level), tmx);  // deterministic
}

}  // namespace
