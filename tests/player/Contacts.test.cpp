/*
 * Runs a hero over small generated maps and checks how he meets ground seams, steps, walls,
 * breakable rock, slopes and the map's ends. A test writes its tile layers as rows of text, top
 * row first, and may add platforms measured in tiles of 32 points. The written map is loaded, then
 * started, and after that the game moves on as frames are stepped. Checks read the hero's
 * contacts, status and position, or the position of the map itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MapFixture.h"
#include "objects/BreakableTerrain.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class Contacts : public MapTest {
protected:
    static std::string row(int n, char c = '.') { return std::string(static_cast<size_t>(n), c); }
    static std::string withStart(int n, int column) {
        std::string r = row(n);
        r[static_cast<size_t>(column)] = 'S';
        return r;
    }
    /// Frames until the predicate holds (at most `limit`); returns the frames taken or -1.
    template <typename P> int framesUntil(P pred, int limit, bool running = true) {
        // The frame is stepped before the test, so a predicate that already holds still costs one
        // frame and returns 1. A result of 0 cannot occur, which lets callers check for > 0.
        for (int i = 1; i <= limit; ++i) {
            frame(running);
            if (pred()) return i;
        }
        return -1;
    }
};

TEST_F(Contacts, SeamsBetweenGroundTilesAreNoWall) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    // Ground tiles stand 16 below their cell: the tiles' tops line up along row 1's floor.
    b.layer("Terrain", {row(40), row(40), row(40), row(40), row(40), row(40, 'G')});
    b.layer("Player", {row(40), row(40), row(40), row(40), withStart(40, 2), row(40)});
    load(b.write());
    start();
    float x0 = hero()->getPositionX();
    frames(60);
    EXPECT_GT(hero()->getPositionX() - x0, 200) << "he ran across the seams";
    EXPECT_FALSE(hero()->getHasContactRight());
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_RUNNING);
}

TEST_F(Contacts, AStepOnePointHighIsAWallAndHalfAPointIsNot) {
    struct Case {
        float rise;
        bool wall;
    };
    for (auto c : {Case{1.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.rise);
        kbtest::TmxBuilder b = kbtest::standardTiles();
        b.layer("Terrain", {row(40), row(40), row(40), row(40)});
        b.layer("Player", {row(40), row(40), withStart(40, 2), row(40)});
        b.platformRect(0, 0, 10, 1);
        // Heights are in tiles: a rise of 1 gives 1 + 1/32, a top at 33 points against 32 before
        // it; 0.5 gives 32.5.
        b.platformRect(10, 0, 30, 1 + c.rise / 32);
        load(b.write());
        start();
        frames(90);
        if (c.wall) {
            EXPECT_TRUE(hero()->getHasContactRight());
            EXPECT_LT(hero()->getPositionX(), 10 * 32);
        } else {
            EXPECT_GT(hero()->getPositionX(), 12 * 32) << "he ran over it";
        }
        // Both cases share one fixture, so the old map is taken out and a frame run before the
        // next is loaded.
        map->removeFromParent();
        director->mainLoop(kbtest::kFrame);
    }
}

TEST_F(Contacts, LandingWithoutForwardSpeedStandsIdle) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {row(20), row(20), row(20), row(20), row(20), row(20), row(20)});
    b.layer("Player", {row(20), row(20), row(20), row(20), row(20), withStart(20, 2), row(20)});
    b.platformRect(0, 0, 20, 1);
    b.platformRect(6, 1, 1, 6);  // a high wall
    load(b.write());
    start();
    ASSERT_GT(framesUntil([&] { return hero()->getHasContactRight(); }, 60), 0);
    frame(false);
    map->jump();  // off the wall, straight up
    ASSERT_EQ(hero()->getPlayerStatus(), STATUS_IN_AIR);
    // A timeout needs no check here: he would still be in the air and fail the idle check below.
    framesUntil([&] { return hero()->getPlayerStatus() != STATUS_IN_AIR; }, 120, false);
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IDLE);
    EXPECT_EQ(hero()->getAnimationName(), "idle");
    EXPECT_EQ(heroVelocity().y, 0);
}

TEST_F(Contacts, StompThroughWeakRockBreaksUpToFourCells) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    std::string rocks = row(30, 'W');
    b.layer("Terrain", {row(30), row(30), row(30), row(30), row(30), row(30), rocks, row(30)});
    b.layer("Player", {row(30), row(30), row(30), row(30), row(30), withStart(30, 2), row(30), row(30)});
    b.platformRect(0, 0, 30, 1);
    load(b.write());
    start();
    frames(20);
    map->jump();
    frames(8);
    map->jump();
    frames(8);
    map->scrollDown();
    ASSERT_TRUE(hero()->getIsScrollingDown());
    framesUntil([&] { return hero()->getIsBreakingWeakPlatform(); }, 60);
    ASSERT_TRUE(hero()->getIsBreakingWeakPlatform());
    // Taken before the next three frames can move him on; x = 100 gives column 3.
    int column = static_cast<int>(hero()->getPositionX() / 32);
    frames(3);
    int broken = 0;
    for (int c = 0; c < 30; ++c) {
        // Rows count from the bottom here, so row 1 is the seventh of the eight text rows. A
        // missing cell or another kind of object ends up as null and counts as not broken.
        auto* rock = dynamic_cast<WeakRock*>(map->getCell(1, c) ? map->getCell(1, c)->terrainObject : nullptr);
        bool isBroken = rock && rock->getIsDestroyed();
        if (isBroken) {
            ++broken;
            EXPECT_GE(c, column - 3);
            EXPECT_LE(c, column + 2);
        }
    }
    EXPECT_GE(broken, 3);
    EXPECT_LE(broken, 4);
}

TEST_F(Contacts, CameraKeepsTheMapWithinItsEnds) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {row(40), row(40), row(40)});
    b.layer("Player", {row(40), withStart(40, 1), row(40)});
    b.platformRect(0, 0, 40, 1);
    load(b.write());
    start();
    EXPECT_EQ(map->getPositionX(), 0) << "hero left of the margin: the map stays at its left end";
    frames(400);
    // Forty tiles are 1280 points wide, so with 640 in view the map stops at -640.
    EXPECT_FLOAT_EQ(map->getPositionX(), 640 - 40 * 32) << "the right end";
    float y = map->getPositionY();
    frames(10);
    EXPECT_EQ(map->getPositionY(), y) << "no vertical movement, no vertical scroll";
}

TEST_F(Contacts, SlopeKeepsTheHeroGluedWhenRunningDownhill) {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {row(60), row(60), row(60), row(60), row(60), row(60), row(60), row(60)});
    b.layer("Player", {row(60), row(60), row(60), withStart(60, 2), row(60), row(60), row(60), row(60)});
    b.platformRect(0, 4, 8, 1);
    // Starts at the platform's top edge (4 + 1 = 5), drops 4 tiles over 12 columns to (20, 1),
    // then stays level to column 28.
    b.platformLine(8, 5, {{0, 0}, {12, -4}, {20, -4}});  // downhill, then flat
    load(b.write());
    start();
    frames(30);
    int airborne = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        // Counts only between columns 9 and 19, one tile inside each end of the slope, which
        // leaves out the bends.
        if (hero()->getPositionX() > 9 * 32 && hero()->getPositionX() < 19 * 32 && !hero()->getHasContactBelow())
            ++airborne;
    }
    EXPECT_LE(airborne, 3) << "he follows the slope instead of flying off it";
    // Passing column 20 proves he crossed the whole stretch counted above; a hero stuck before it
    // would give 0 airborne frames too.
    EXPECT_GT(hero()->getPositionX(), 20 * 32);
}

}  // namespace
