/*
 * Checks the hero's run, stop, jump, double jump, stomp, wall cling, poison and idle timing as
 * numbers measured frame by frame. The tests load a floor, with or without a wall, and then
 * alternate between advancing frames and calling jump() or scrollDown() on the map. Many checks
 * read velocity or status straight after such a call, before another physics step can change it.
 * The last fixture uses a taller wall and repeats one climb with the tap delayed by a different
 * number of frames each time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MapFixture.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class PlayerMovement : public MapTest {
protected:
    /// A flat floor 60 cells long at row 0; the hero starts at column 2 standing on it. A wall
    /// three cells high stands at column `wallColumn` when given.
    void loadFloor(int wallColumn = -1, float wallHeight = 3) {
        kbtest::TmxBuilder b = kbtest::standardTiles();
        std::string row(60, '.'), player(60, '.');
        player[2] = 'S';
        b.layer("Terrain", {row, row, row, row, row, row, row, row});
        b.layer("Player", {row, row, row, row, row, row, player, row});
        b.platformRect(0, 0, 60, 1);
        // Any negative column means no wall, while 0 would put one at the left edge. loadFloor(8,
        // 6) gives a wall from x = 256 to 288 that rises from the floor's top at 32 to 224.
        if (wallColumn >= 0) b.platformRect(static_cast<float>(wallColumn), 1, 1, wallHeight);
        load(b.write());
        start();
    }
    /// Frames while recording the hero's velocity right after each movement step.
    std::vector<float> runSpeeds(int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            // One frame is spelled out by hand so that the speed can be read between run() and the
            // director's frame. Reading before run() would give the speed of the previous movement
            // step.
            for (int s = 0; s < 3; ++s) world->step(1.0f / 180.0f);
            map->run();
            out.push_back(heroVelocity().x);
            director->mainLoop(kbtest::kFrame);
        }
        return out;
    }
    // Call it right after map->jump() and before another frame, so that startY is still the
    // take-off height. The result is the highest point seen, not the final height, and is never
    // negative.
    float maxRiseAfterJump(int framesToWatch, bool doubleJumpAtApex = false) {
        float startY = hero()->getPositionY(), top = startY;
        bool doubled = false;
        for (int i = 0; i < framesToWatch; ++i) {
            frame();
            top = std::max(top, hero()->getPositionY());
            // The first frame without upward speed marks the apex. The flag limits this to one
            // extra jump, since the condition holds again on the way down.
            if (doubleJumpAtApex && !doubled && heroVelocity().y <= 0) {
                map->jump();
                doubled = true;
            }
        }
        return top - startY;
    }
};

TEST_F(PlayerMovement, RunAcceleratesBy47PerFrameUpTo250AfterTheBodyIsMade) {
    loadFloor();
    std::vector<float> v = runSpeeds(7);
    // Five gains of 47 reach 235; a sixth would give 282 and is cut to 250.
    std::vector<float> expected = {47, 94, 141, 188, 235, 250, 250};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(v[i], expected[i], 0.01) << "frame " << i;
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_RUNNING);
    EXPECT_EQ(hero()->getAnimationName(), "run");
}

TEST_F(PlayerMovement, StopAndReleaseWithinOneFrame) {
    loadFloor();
    frames(10);
    frame(false);
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IDLE);
    EXPECT_EQ(heroVelocity().x, 0);
    EXPECT_EQ(hero()->getAnimationName(), "idle");
    EXPECT_FLOAT_EQ(hero()->getPhysicsBody()->getMass(), Player::kStandingMass);
    frame(true);
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_RUNNING);
    EXPECT_EQ(hero()->getAnimationName(), "run");
    // The release frame's impulse barely moves the heavy body; from the next frame on the run
    // gains 47 a frame again.
    std::vector<float> v = runSpeeds(6);
    std::vector<float> expected = {47, 94, 141, 188, 235, 250};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(v[i], expected[i], 0.01) << "frame " << i;

    // A run stalled to zero or below restarts at 100.
    hero()->getPhysicsBody()->setVelocity(kb::Vec2(-5, 0));
    v = runSpeeds(5);
    // The restart at 100 replaces the gain for that frame, then 47 a frame follows: 147, 194, 241,
    // and 288 cut to 250.
    expected = {100, 147, 194, 241, 250};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(v[i], expected[i], 0.01) << "after a stall, frame " << i;
}

TEST_F(PlayerMovement, JumpReachesAbout136AndTheDoubleJumpAbout64More) {
    loadFloor();
    frames(10);
    map->jump();
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IN_AIR);
    EXPECT_EQ(hero()->getAnimationName(), "jump");
    // Under the gravity set in PhysicsFixture.h, a rise of 136 matches a take-off speed of 850, as
    // 850² / (2 × 2656.25) = 136. Such a flight lasts about 38 frames, so 40 cover it.
    EXPECT_NEAR(maxRiseAfterJump(40), 136, 4);

    frames(60);  // landed
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_RUNNING);
    EXPECT_EQ(heroVelocity().y, 0);
    map->jump();
    // The 60 frames must also cover the landing, because the next check expects the double jump to
    // be available again.
    EXPECT_NEAR(maxRiseAfterJump(60, true), 136 + 64, 6);
    EXPECT_EQ(hero()->getDoubleJumpsLeft(), 1) << "landing gives the double jump back";
}

TEST_F(PlayerMovement, StompOnlyAfterTheDoubleJump) {
    loadFloor();
    frames(10);
    map->scrollDown();
    EXPECT_FALSE(hero()->getIsScrollingDown()) << "not on the ground";
    map->jump();
    frame();
    map->scrollDown();
    EXPECT_FALSE(hero()->getIsScrollingDown()) << "not before the double jump";
    map->jump();
    frame();
    map->scrollDown();
    EXPECT_TRUE(hero()->getIsScrollingDown());
    EXPECT_EQ(hero()->getAnimationName(), "stomp");
    // Read with no frame in between, so gravity has not yet added to the stomp speed.
    EXPECT_NEAR(heroVelocity().y, -1000, 0.01);
    EXPECT_NEAR(heroVelocity().x, 0, 0.01);
}

TEST_F(PlayerMovement, TapWhileStandingJumpsOnlyAgainstAWall) {
    loadFloor(8);
    frames(3);
    frame(false);
    map->jump();
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IDLE) << "standing in the open: nothing";
    // Run into the wall, then tap while standing against it.
    for (int i = 0; i < 60 && !hero()->getHasContactRight(); ++i) frame();
    ASSERT_TRUE(hero()->getHasContactRight());
    frame(false);
    map->jump();
    EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IN_AIR);
}

TEST_F(PlayerMovement, WallClingLastsAtMost48FramesThenFalls) {
    loadFloor(8, 6);
    for (int i = 0; i < 60 && !hero()->getHasContactRight(); ++i) frame();
    ASSERT_TRUE(hero()->getHasContactRight());
    map->jump();
    int clingFrames = 0, peakCling = 0;
    for (int i = 0; i < 120; ++i) {
        frame(false);  // holding the stop button against the wall clings
        // The count is not reset between clings, so peakCling ends as the total over all 120
        // frames and the limit of 48 applies to that sum.
        if (hero()->isAnchoringToWall()) ++clingFrames;
        peakCling = std::max(peakCling, clingFrames);
    }
    EXPECT_GT(peakCling, 20);
    EXPECT_LE(peakCling, 48);
    EXPECT_FALSE(hero()->isAnchoringToWall());
}

TEST_F(PlayerMovement, PoisonedHeroCannotJump) {
    loadFloor();
    frames(10);
    // No frame runs between the poisoning and the jump, so the block has to take effect at once.
    hero()->setPoison(nullptr);
    map->jump();
    EXPECT_NE(hero()->getPlayerStatus(), STATUS_IN_AIR);
    EXPECT_EQ(hero()->getSkinName(), "skin_3");
}

TEST_F(PlayerMovement, MentorGetsAngryAfterStandingThenKicksOnce) {
    loadFloor();
    frames(5);
    int angryAt = -1;
    int kickedAt = -1;
    for (int i = 0; i < 400; ++i) {
        frame(false);
        // Only the first frame of each event is kept. An event that does not happen leaves -1,
        // which falls outside the ranges below. The kick is expected near frame 300, well within
        // the 400.
        if (angryAt < 0 && hero()->getIsMasterAngry()) angryAt = i;
        if (kickedAt < 0 && hero()->getIsMasterKicked()) kickedAt = i;
    }
    EXPECT_NEAR(angryAt, 120, 3);
    EXPECT_NEAR(kickedAt - angryAt, 180, 3);
}

}  // namespace

namespace {

using kbtest::MapTest;
using namespace kobrisk;

/// Walls laid out as the level generator lays them: every platform a rectangle from the map
/// bottom up to its surface, 9.85 points under the cell top; a wall of seven rows at column 20.
class StoppedByAWall : public MapTest {
protected:
    static constexpr float kWallX = 20 * 32;
    // Nine cells are 288 points, so the top lies at 278.15.
    static constexpr float kWallTop = (9 * 32) - 9.85f;
    void loadWall() {
        kbtest::TmxBuilder b = kbtest::standardTiles();
        std::string row(60, '.'), player(60, '.');
        player[2] = 'S';
        b.layer("Terrain", std::vector<std::string>(12, row));
        std::vector<std::string> players(12, row);
        players[9] = player;
        b.layer("Player", players);
        const float drop = 9.85f / 32;
        // Heights are in cells, so the drop of 9.85 points is divided by 32. The floor's surface
        // is at 54.15 points and the wall rises 224 above it, exactly seven rows.
        b.platformRect(0, 0, 20, 2 - drop);
        b.platformRect(20, 0, 40, 9 - drop);
        load(b.write());
        start();
    }
};

TEST_F(StoppedByAWall, TapOnAnyFrameWhileStandingThereClimbsTheWall) {
    for (int delay = 0; delay <= 30; ++delay) {
        SCOPED_TRACE("tap " + std::to_string(delay) + " frames after he is blocked");
        // Each delay needs a fresh world. Tearing down first keeps the calls paired, because the
        // framework has already run SetUp() once and runs TearDown() after the last pass.
        TearDown();
        SetUp();
        loadWall();
        // Gets him moving first: the loop below ends on STATUS_IDLE and would accept a hero who
        // has not set off yet.
        frames(3);
        int i = 0;
        for (; i < 300 && hero()->getPlayerStatus() != STATUS_IDLE; ++i) frame();
        ASSERT_EQ(hero()->getPlayerStatus(), STATUS_IDLE) << "he runs into the face and stands";
        ASSERT_TRUE(hero()->getHasContactRight());
        frames(delay);
        ASSERT_EQ(hero()->getPlayerStatus(), STATUS_IDLE) << "still standing at the wall";
        map->jump();
        EXPECT_EQ(hero()->getPlayerStatus(), STATUS_IN_AIR);
        EXPECT_FLOAT_EQ(heroVelocity().y, Player::kJumpSpeed);
        // Cling as the rise ends, jump off the wall, double jump 16 frames later: over the top.
        int clungAt = -1;
        bool onTop = false;
        for (int k = 0; k < 150 && !onTop; ++k) {
            frame();
            if (clungAt < 0 && hero()->isAnchoringToWall()) {
                clungAt = k;
                map->jump();
            }
            // Counted from the cling, not from the tap: a cling at k = 20 puts the double jump
            // after frame 36.
            if (clungAt >= 0 && k == clungAt + 16) map->jump();
            // He must be a full cell past the face, at x above 672, and running, so touching the
            // edge in flight does not count. One point of slack is allowed in height.
            onTop = hero()->getPositionX() > kWallX + 32 && hero()->getPositionY() >= kWallTop - 1 &&
                    hero()->getPlayerStatus() == STATUS_RUNNING;
        }
        EXPECT_GE(clungAt, 0) << "clings to the face";
        EXPECT_TRUE(onTop) << "runs on along the top of the wall";
    }
}

}  // namespace
