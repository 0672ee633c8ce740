#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MapFixture.h"
#include "TestEnvironment.h"
#include "map/BasePlatform.h"
#include "model/GameObject.h"
#include "objects/BreakableTerrain.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class MapStreaming : public MapTest {
protected:
    /// A long floor of ground with a row of rock above; hero at column 2.
    std::string longLevel(int columns) {
        kbtest::TmxBuilder b = kbtest::standardTiles();
        std::string top(static_cast<size_t>(columns), '.'), rocks(static_cast<size_t>(columns), 'R'),
            floor(static_cast<size_t>(columns), 'G'), player(static_cast<size_t>(columns), '.');
        player[2] = 'S';
        b.layer("Terrain", {top, top, rocks, top, floor});
        b.layer("Player", {top, top, top, player, top});
        b.platformRect(0, 0, static_cast<float>(columns), 1);
        return b.write();
    }
    void scrollTo(float mapX) {
        map->setPositionX(mapX);
        map->updateVisibleTerrainArea();
    }
};

TEST_F(MapStreaming, LiveObjectsStayBoundedByTheScreen) {
    load(longLevel(400));
    int first = map->countLiveObjects();
    EXPECT_GT(first, 20);
    int peak = first;
    for (float x = 0; x > -400 * 32 + 640; x -= 8) {
        scrollTo(x);
        peak = std::max(peak, map->countLiveObjects());
    }
    // A screen is 20 columns; with one column of margin each side and two rows of objects.
    EXPECT_LE(peak, (20 + 3) * 2 + 4);
    EXPECT_GT(map->countLiveObjects(), 20) << "the last screen is built";
}

TEST_F(MapStreaming, TwoColumnsInOneStepPrepareOnlyTheNewLastColumn) {
    load(longLevel(60));
    int minC, maxC, maxR, minR;
    map->computeVisibleIndex(minC, maxC, maxR, minR);
    EXPECT_EQ(minC, 0);
    EXPECT_EQ(maxC, 20) << "the visible area reaches exactly to the screen's right edge, x = 640";
    scrollTo(-64);  // two columns at once
    EXPECT_FALSE(map->getCell(0, 21)->objects.empty()) << "skipped column stays as records";
    EXPECT_TRUE(map->getCell(0, 22)->objects.empty());
    EXPECT_NE(map->getCell(0, 22)->terrainObject, nullptr);
}

TEST_F(MapStreaming, RegionsAtTheLeftEdgeStayAndOnePointFurtherAreFreed) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    std::string row(40, '.');
    b.layer("Terrain", {row, row});
    b.platformRect(0, 0, 2, 1);         // right edge at x = 64
    b.platformRect(0, 1, 2.03125f, 1);  // right edge at x = 65
    load(b.write());
    ASSERT_EQ(map->getPlatformRegions().size(), 2u);
    // The visible area starts 32 points left of the screen: map x −96 puts its left edge at 64.
    scrollTo(-96);
    scrollTo(-96);
    EXPECT_EQ(map->getPlatformRegions().size(), 2u) << "ending exactly at the left edge: kept";
    scrollTo(-97);  // left edge at 65: the first region's node goes...
    scrollTo(-97);  // ...and then the region itself, for good
    ASSERT_EQ(map->getPlatformRegions().size(), 1u);
    EXPECT_FLOAT_EQ(map->getPlatformRegions()[0]->bounds.getMaxX(), 65);
}

TEST_F(MapStreaming, ARegionThatCannotBeBuiltIsLoggedOnceAndDropped) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    std::string row(40, '.');
    b.layer("Terrain", {row, row});
    b.platformLine(3, 1, {{0, 0}});       // one point: no edge chain
    b.platformRect(5, 0, 2, 1, "ledge");  // a typed rectangle: no platform body either
    b.platformRect(0, 0, 2, 1);
    kbtest::LogCapture log;
    load(b.write());
    ASSERT_EQ(map->getPlatformRegions().size(), 3u);
    for (int i = 0; i < 30; ++i) scrollTo(0);
    EXPECT_EQ(log.count("has no body it could be built with; dropped"), 2u);
    ASSERT_EQ(map->getPlatformRegions().size(), 1u);
    EXPECT_TRUE(map->getPlatformRegions()[0]->isCreated);
}

TEST_F(MapStreaming, RegionsAheadWaitUntilReachedAndAreBuiltInFileOrder) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    std::string row(80, '.');
    b.layer("Terrain", {row, row});
    b.platformRect(50, 0, 2, 1);  // ahead, right of the next
    b.platformRect(0, 0, 2, 1);   // on the first screen
    b.platformRect(45, 0, 2, 1);  // ahead
    load(b.write());
    auto regions = map->getPlatformRegions();
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_FLOAT_EQ(regions[0]->bounds.getMinX(), 1600) << "file order";
    EXPECT_FLOAT_EQ(regions[2]->bounds.getMinX(), 1440);
    scrollTo(0);
    EXPECT_TRUE(regions[1]->isCreated);
    EXPECT_FALSE(regions[0]->isCreated || regions[2]->isCreated);

    scrollTo(-1400);  // one jump brings both into view and leaves the first behind...
    scrollTo(-1400);  // ...which is forgotten a frame after its node
    regions = map->getPlatformRegions();
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_TRUE(regions[0]->isCreated && regions[1]->isCreated);
    const auto& children = map->getChildren();
    auto at = [&](const kb::Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    EXPECT_LT(at(regions[0]->node), at(regions[1]->node)) << "built in file order, not by position";

    scrollTo(0);  // back: out of view, their nodes go but the regions stay
    regions = map->getPlatformRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_FALSE(regions[0]->isCreated || regions[1]->isCreated);
    EXPECT_EQ(regions[0]->node, nullptr);
}

TEST_F(MapStreaming, AWiderScreenMidLevelStreamsItsWholeWidth) {
    load(longLevel(120));
    scrollTo(-320);
    int minC, maxC, maxR, minR;
    map->computeVisibleIndex(minC, maxC, maxR, minR);
    ASSERT_EQ(maxC, 30);
    EXPECT_EQ(map->getCell(0, 35)->terrainObject, nullptr);

    map->onVisibleSizeChanged(kb::Size(640, 360), kb::Size(960, 360));
    EXPECT_EQ(map->getVisibleSize(), kb::Size(960, 360));
    map->computeVisibleIndex(minC, maxC, maxR, minR);
    EXPECT_EQ(maxC, 40) << "the streaming window is the new screen's";
    for (int c = 31; c <= 40; ++c) EXPECT_NE(map->getCell(0, c)->terrainObject, nullptr) << "column " << c;
    scrollTo(-352);  // the next column comes in at the new right edge
    EXPECT_NE(map->getCell(0, 41)->terrainObject, nullptr);
}

TEST_F(MapStreaming, TheVisibleRangeFollowsTheLayersAboveTheMap) {
    load(longLevel(120));
    map->setPositionX(-320);
    host->setPositionX(-64);  // moved: the moves add up
    int minC, maxC, maxR, minR;
    map->computeVisibleIndex(minC, maxC, maxR, minR);
    EXPECT_EQ(minC, 11);
    EXPECT_EQ(maxC, 32);
    host->setScale(2);  // scaled: as the whole transform maps the screen's corner
    map->computeVisibleIndex(minC, maxC, maxR, minR);
    const kb::Vec2 corner = map->convertToNodeSpace(kb::Vec2(-32, -32));
    EXPECT_EQ(minC, static_cast<int>(std::floor(corner.x / 32)));
    EXPECT_EQ(maxC, static_cast<int>(std::floor((corner.x + 672) / 32))) << "the area's size is not scaled";
}

TEST_F(MapStreaming, SavedObjectReturnsToItsSpawnCell) {
    load(longLevel(60));
    CELL* cell = map->getCell(0, 5);
    auto* ground = dynamic_cast<GameObject*>(cell->terrainObject);
    ASSERT_NE(ground, nullptr);
    ground->setPosition(900, 300);  // wherever it wandered
    ground->saveInstaneState();
    ASSERT_EQ(cell->objects.size(), 1u);
    EXPECT_EQ(cell->objects.front().position, kb::Vec2(176, 16)) << "the spawn cell's centre";
    EXPECT_EQ(cell->objects.front().type, TYPE_GROUND);
    EXPECT_EQ(cell->terrainObject, nullptr);
}

TEST_F(MapStreaming, CleanMapFreesEverythingAndResetsTheScore) {
    load(longLevel(30));
    map->cleanMap();
    EXPECT_EQ(map->getColumnCount(), 30) << "the counts stay; the grid is gone";
    EXPECT_EQ(map->getCell(0, 0), nullptr);
    EXPECT_TRUE(map->getPlatformRegions().empty());
    EXPECT_EQ(map->getChildrenCount(), 0u);
    EXPECT_EQ(map->getPlayer(), nullptr);
    frames(1);
}

}  // namespace
