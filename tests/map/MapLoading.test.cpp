/*
 * Checks what a level file becomes once the map has read it: records in grid cells, objects built
 * at once, the start and finish, and platform and death regions. Each test draws a small level as
 * text with TmxBuilder, writes it out, loads it through the fixture and then inspects the map.
 * Cells are addressed row first, counted up from the bottom, and are 32 points wide, so the centre
 * of cell (0, 0) is (16, 16). Object shapes are given in cells of 128 file pixels, which makes
 * four file pixels one point.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "MapFixture.h"
#include "TestEnvironment.h"
#include "map/BasePlatform.h"
#include "model/GameObject.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class MapLoading : public MapTest {};

// 6 columns × 4 rows; rows are drawn top first, so the last string is row 0.
kbtest::TmxBuilder gridLevel() {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {"......", "..I...", "......", "GGrDGC"});
    b.layer("Player", {"......", ".S....", "...S..", ".S...C"});
    b.layer("Terrain_bg", {"R.....", "......", "......", "......"});
    return b;
}

TEST_F(MapLoading, RecordsPerCellAndTheImmediateKinds) {
    load(gridLevel().write(), false);
    ASSERT_TRUE(map->isLoaded());
    EXPECT_EQ(map->getColumnCount(), 6);
    EXPECT_EQ(map->getRowCount(), 4);
    EXPECT_EQ(map->getCell(0, 0)->terrainType, TYPE_GROUND);
    ASSERT_EQ(map->getCell(0, 0)->objects.size(), 1u);
    const TILE_MAP_DATA& ground = map->getCell(0, 0)->objects.front();
    EXPECT_EQ(ground.coordinate, CELL_COORDINATE(0, 0));
    EXPECT_EQ(ground.position, kb::Vec2(16, 16));
    EXPECT_EQ(ground.imageIndex, "ground_1.png");
    EXPECT_EQ(ground.amount, 1);
    EXPECT_TRUE(map->getCell(0, 2)->objects.empty()) << "a rock without ImageIndex gives nothing";
    EXPECT_TRUE(map->getCell(0, 3)->objects.empty()) << "Depth gives no record";
    // The "Player" layer adds its records after the terrain ones, in layer order.
    ASSERT_EQ(map->getCell(0, 1)->objects.size(), 2u);
    EXPECT_EQ(map->getCell(0, 1)->objects.back().type, TYPE_START_POINT);

    EXPECT_EQ(map->getInvisibleRocks().size(), 1u) << "built at load wherever it is";
    // The invisible rock drawn here was turned into an object at load, so its cell keeps neither a
    // terrain type nor a record.
    EXPECT_EQ(map->getCell(2, 2)->terrainType, TYPE_EMPTY);
    EXPECT_TRUE(map->getCell(2, 2)->objects.empty());
}

TEST_F(MapLoading, StartIsTheLeftmostLowestAndFinishOnlyOnThePlayerLayer) {
    load(gridLevel().write(), false);
    EXPECT_EQ(map->getPlayerStartPosition(), kb::Vec2(48, 16)) << "column 1 wins over 3; row 0 over row 2";
    EXPECT_EQ(map->getLevelCompleteRect(), kb::Rect(160, 0, 32, 32));

    kbtest::TmxBuilder wrongLayer = kbtest::standardTiles();
    // The finish tile stands on the terrain layer this time: it still leaves a record in its cell
    // but sets no level-complete rectangle.
    wrongLayer.layer("Terrain", {"..C", "GGG"});
    wrongLayer.layer("Player", {"...", "S.."});
    map->removeFromParent();
    load(wrongLayer.write(), false);
    EXPECT_EQ(map->getLevelCompleteRect(), kb::Rect::ZERO);
    ASSERT_EQ(map->getCell(1, 2)->objects.size(), 1u);
    EXPECT_EQ(map->getCell(1, 2)->objects.front().type, TYPE_END_POINT);
}

TEST_F(MapLoading, ImmediateKindsAreBuiltInColumnOrderAndRepeatedTilesKeepTheirCells) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {"I..I", "R...", "I.GW"});
    b.layer("Player", {"....", "...I", "S..."});
    b.layer("Terrain_bg", {"....", "R...", "..RW"});
    load(b.write(), false);
    // Left to right, each column from the bottom up; in a cell terrain, then player, then background
    // (a weak rock stands on the floor of its cell).
    std::vector<kb::Vec2> built;
    for (kb::Node* child : map->getChildren())
        if (dynamic_cast<GameObject*>(child)) built.push_back(child->getPosition());
    // Column 0 gives y 16, 48 and 80: invisible rock, background rock, invisible rock. Column 2
    // gives its background rock; column 3 the background weak rock at y = 0, then two invisible
    // rocks. The R, G and W of the terrain layer are absent because they stay as records.
    const std::vector<kb::Vec2> columnOrder = {{16, 16}, {16, 48}, {16, 80}, {80, 16}, {112, 0}, {112, 48}, {112, 80}};
    EXPECT_EQ(built, columnOrder);
    std::vector<kb::Vec2> rocks;
    for (GameObject* rock : map->getInvisibleRocks()) rocks.push_back(rock->getPosition());
    EXPECT_EQ(rocks, (std::vector<kb::Vec2>{{16, 16}, {16, 80}, {112, 48}, {112, 80}}));
    EXPECT_EQ(map->getPlayerStartPosition(), kb::Vec2(16, 16));

    // The same tile id read again still gets its own cell; the background preset does not leak.
    const CELL* ground = map->getCell(0, 2);
    const CELL* weak = map->getCell(0, 3);
    ASSERT_EQ(ground->objects.size(), 1u);
    ASSERT_EQ(weak->objects.size(), 1u);
    EXPECT_EQ(ground->objects.front().coordinate, CELL_COORDINATE(0, 2));
    EXPECT_EQ(weak->objects.front().coordinate, CELL_COORDINATE(0, 3));
    EXPECT_EQ(weak->objects.front().position, kb::Vec2(112, 16));
    // The amounts differ by kind, 1 for ground, 2 for a weak rock and 0 for a rock, so a value
    // left over from another tile would show.
    EXPECT_EQ(weak->objects.front().amount, 2);
    ASSERT_EQ(map->getCell(1, 0)->objects.size(), 1u);
    EXPECT_EQ(map->getCell(1, 0)->objects.front().amount, 0) << "read after the same rock on the background";
    EXPECT_EQ(map->getCell(0, 0)->coordinate, CELL_COORDINATE(0, 0));
    EXPECT_EQ(map->getCell(2, 3)->coordinate, CELL_COORDINATE(2, 3));
    // With 3 rows and 4 columns the last valid cell is (2, 3); one step past either limit gives
    // null.
    EXPECT_EQ(map->getCell(3, 0), nullptr);
    EXPECT_EQ(map->getCell(0, 4), nullptr);
}

TEST_F(MapLoading, CoordinatesUseFloorDivision) {
    load(gridLevel().write(), false);
    struct Case {
        kb::Vec2 point;
        CELL_COORDINATE cell;
    };
    // Point (-1, 31.9) has its x just left of column 0, so it is in column -1, where truncation
    // would give 0; its y is still in row 0. The cell lists the row first, hence {0, -1}.
    for (auto c :
         {Case{{-1, 31.9f}, {0, -1}}, Case{{32, 32}, {1, 1}}, Case{{0, 0}, {0, 0}}, Case{{31.99f, -0.01f}, {-1, 0}}}) {
        CELL_COORDINATE got = map->getRelativeCoordinateForLocalPosition(c.point);
        EXPECT_EQ(got, c.cell) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(map->getLocalPositionForCoordinate(2, 3), kb::Vec2(112, 80));
}

TEST_F(MapLoading, PlatformAndDeathRegionsFromObjects) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {"..........", "..........", ".........."});
    // The second point is 400 by 40 file pixels from the first, so 100 by 10 points on the map,
    // where y grows upwards.
    b.platformLine(2, 1, {{0, 0}, {400.0f / 128, 40.0f / 128}});  // file points (0,0) (400,-40)
    b.platformRect(0, 0, 10, 1);
    b.platformRect(3, 2, 1, 1, "decoration");
    b.platformLine(6, 2, {{0, 0}});
    b.deathLine(4, 0, {{0, 0}, {2, 0}});
    load(b.write(), false);
    const auto& regions = map->getPlatformRegions();
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0]->fixtureType, 1);
    EXPECT_EQ(regions[0]->pointCount, 2);
    EXPECT_EQ(regions[0]->position, kb::Vec2(64, 32));
    EXPECT_EQ(regions[0]->points[1], kb::Vec2(100, 10));
    EXPECT_EQ(regions[0]->bounds, kb::Rect(64, 32, 100, 10));
    EXPECT_EQ(regions[1]->fixtureType, 2);
    EXPECT_EQ(regions[1]->bounds, kb::Rect(0, 0, 320, 32));
    EXPECT_EQ(regions[2]->fixtureType, 3) << "a typed rectangle is no platform body";
    EXPECT_EQ(regions[2]->bounds, kb::Rect::ZERO);
    EXPECT_EQ(regions[3]->fixtureType, 1);
    EXPECT_EQ(regions[3]->bounds, kb::Rect(192, 64, 0, 0)) << "one point: zero-size bounds";
    ASSERT_EQ(map->getDeadRegions().size(), 1u);
    EXPECT_EQ(map->getDeadRegions()[0]->bounds, kb::Rect(128, 0, 64, 0));
}

// The physics world re-indexes every segment as the map scrolls: a line drawn as thousands of
// tiny steps keeps its shape in a few segments, none shorter than a point.
TEST_F(MapLoading, PolylinesOfTinyStepsKeepTheirShapeInFewSegments) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {"..........", "..........", ".........."});
    std::vector<std::pair<float, float>> straight, teeth, crumbs;
    for (int i = 0; i < 10000; ++i) straight.emplace_back(i / 128.0f, 0);                    // 1 file pixel apart
    for (int i = 0; i < 400; ++i) teeth.emplace_back(i * 8 / 128.0f, (i % 2) * 8 / 128.0f);  // 2-point teeth
    for (int i = 0; i < 400; ++i) crumbs.emplace_back((i % 2) / 128.0f, (i % 3) / 128.0f);   // a quarter point wide
    b.deathLine(0, 0, straight);
    b.deathLine(0, 1, teeth);
    b.platformLine(0, 2, straight);
    b.deathLine(5, 2, crumbs);
    load(b.write(), false);
    const auto& dead = map->getDeadRegions();
    ASSERT_EQ(dead.size(), 3u);
    EXPECT_EQ(dead[0]->pointCount, 2);
    // The last of the 10000 points lies 9999 file pixels from the first, which is 2499.75 points,
    // so thinning must not lose the end of the line.
    EXPECT_FLOAT_EQ(dead[0]->bounds.size.width, 9999 / 4.0f);
    EXPECT_EQ(map->getPlatformRegions()[0]->pointCount, 2);
    // Neighbouring teeth points are 2 points apart in x and in y, about 2.83 in all, so none is
    // dropped.
    EXPECT_EQ(dead[1]->pointCount, 400) << "real corners stay";
    // No crumb is further than about 0.56 points from the first, so only one point is left.
    EXPECT_EQ(dead[2]->pointCount, 1);
    for (const DEAD_REGION* region : dead)
        for (size_t i = 1; i < region->points.size(); ++i) {
            kb::Vec2 step = region->points[i] - region->points[i - 1];
            EXPECT_GE(step.x * step.x + step.y * step.y, 1.0f);
        }
    frames(2);
}

TEST_F(MapLoading, UnreadableLevelLeavesAnEmptyMap) {
    kbtest::LogCapture log;
    std::string dir = kbtest::makeTempDir("broken");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load() reads it.
    std::ofstream(dir + "/Level1.tmx") << "<map><layer";
    load(dir + "/Level1.tmx");
    EXPECT_FALSE(map->isLoaded());
    EXPECT_EQ(map->getColumnCount(), 0);
    EXPECT_TRUE(log.contains("cannot load level"));
    frames(2);  // nothing to play, nothing breaks
}

}  // namespace
