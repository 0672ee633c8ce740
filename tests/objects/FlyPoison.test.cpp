// The poison fly: its mirrored start, its zig-zag and the poison it gives the hero.
#include <gtest/gtest.h>

#include <cmath>

#include "ObjectsFixture.h"
#include "model/PhysicsCategories.h"
#include "objects/FlyPoison.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

class FlyPoisonTest : public kbtest::ObjectsTest {
protected:
    /// A fly going right at (6, 10), centre (336, 208), high above the hero.
    void makeLevel(bool bodiesAtOnce) {
        // The flag has to be set before the level is built: with true the fly gets its body on
        // creation, with false it waits for the first frame.
        GameObject::physicBodyCreatable = bodiesAtOnce;
        level({"", "", "", "", "", "", "", "", "", "", "", "GGGGGGGGGGGGGGGGGGGG"}, {},
              {"", "", "", "", "", "          f"}, {"", "", "", "", "", "", "", "", "", "", " S"});
        start();
        fly = first<FlyPoison>(TYPE_FLY_POISON);
        ASSERT_NE(fly, nullptr);
    }
    FlyPoison* fly = nullptr;
};

}  // namespace

// Just the exact text "Left" sends the fly left; an empty or lower-case value falls back to right.
// The picture faces left, so flying right needs a horizontal scale of -1, while the climb of 64 is
// the same in each case.
TEST_F(FlyPoisonTest, StartDirectionAndMirror) {
    struct Case {
        const char* direction;
        kb::Vec2 velocity;
        float scaleX;
        MOVE_DIRECTION current;
    } cases[] = {
        {"Left", {-100, 64}, 1, DIRECTION_LEFT},
        {"Right", {100, 64}, -1, DIRECTION_RIGHT},
        {"", {100, 64}, -1, DIRECTION_RIGHT},
        {"left", {100, 64}, -1, DIRECTION_RIGHT},
    };
    GameObject::physicBodyCreatable = true;
    for (const Case& c : cases) {
        TILE_MAP_DATA data;
        data.type = TYPE_FLY_POISON;
        data.moveDirection = c.direction;
        data.interval = 0.5f;
        FlyPoison* f = FlyPoison::create(data);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getVelocity(), c.velocity) << c.direction;
        // With bodies allowed at once, create() has to pass the velocity on to the body as well,
        // since no later frame runs here to do it.
        EXPECT_EQ(f->getGameBody()->getVelocity(), c.velocity) << c.direction;
        EXPECT_EQ(f->getScaleX(), c.scaleX) << c.direction;
        EXPECT_EQ(f->getCurrentDirection(), c.current) << c.direction;
        EXPECT_EQ(f->getRatePoison(), 0.5f);
        EXPECT_FALSE(f->getGameBody()->isGravityEnabled());
        EXPECT_EQ(f->getSkeleton()->getCurrent(0)->getAnimationName(), "flying");
    }
}

// Covers the other path, where the body comes after the object has set its direction and has to
// take over a velocity chosen earlier.
TEST_F(FlyPoisonTest, BodyGetsItsVelocityInTheFirstFrameAfterTheStart) {
    makeLevel(false);
    EXPECT_EQ(fly->getGameBody(), nullptr);
    quietFrame();
    ASSERT_NE(fly->getGameBody(), nullptr);
    EXPECT_EQ(fly->getGameBody()->getVelocity(), kb::Vec2(100, 64));
}

TEST_F(FlyPoisonTest, ZigZagTurnsPastItsReach) {
    makeLevel(true);
    const kb::Vec2 spawn(336, 208);
    // Frames are counted from 1, so 0 can mean that no turn has been seen yet.
    int firstVerticalTurn = 0, firstHorizontalTurn = 0;
    for (int frame = 1; frame <= 200 && !firstHorizontalTurn; ++frame) {
        quietFrame();
        if (!firstVerticalTurn && fly->getVelocity().y < 0) {
            firstVerticalTurn = frame;
            float rise = fly->getTurnPoint().y - spawn.y;
            // The reach is tested on the truncated distance: after 60 frames the rise is 64, which
            // does not exceed 64, and after 61 it is about 65.07, which truncates to 65 and turns
            // the fly.
            EXPECT_GT(static_cast<int>(rise), 64);
            EXPECT_LT(rise, 66.5f);
            EXPECT_EQ(fly->getJumpDirection(), JUMP_DOWN);
            EXPECT_EQ(fly->getGameBody()->getVelocity().y, -64);
        }
        if (fly->getVelocity().x < 0) {
            firstHorizontalTurn = frame;
            float run = fly->getTurnPoint().x - spawn.x;
            // The same rule applies sideways: 192 frames give 320 points, which is not past the
            // reach, and 193 give about 321.7.
            EXPECT_GT(static_cast<int>(run), 320);
            EXPECT_LT(run, 323);
            EXPECT_EQ(fly->getScaleX(), 1) << "mirrored back when it turns left";
            EXPECT_EQ(fly->getCurrentDirection(), DIRECTION_LEFT);
            EXPECT_EQ(fly->getGameBody()->getVelocity().x, -100);
        }
    }
    // 64 / 60 points a frame: past 64 (truncated) on the 61st; 100 / 60: past 320 on the 193rd.
    EXPECT_EQ(firstVerticalTurn, 61);
    EXPECT_EQ(firstHorizontalTurn, 193);
    // Vertically it turns every 61 frames (65 points from the last turn): at 61, 122 and 183.
    EXPECT_EQ(fly->getJumpDirection(), JUMP_DOWN);
}

TEST_F(FlyPoisonTest, PoisonSlowsTheHeroToItsRateForThreeHundredFrames) {
    makeLevel(true);
    quietFrame();
    Player* p = hero();
    // Read before the contact, because the poison scales this speed and the test needs the full
    // value for both comparisons.
    const float topSpeed = p->getVelocity().x;
    parkHero(fly->getPosition());
    quietFrame();  // contact, then the hero's first timed frame
    EXPECT_TRUE(p->getIsPoison());
    EXPECT_TRUE(p->getIsImmotal());
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 4);
    // The factor is the 0.5 that the fly's tile carries as its interval; for this enemy the field
    // holds a rate and not a time.
    EXPECT_FLOAT_EQ(p->getVelocity().x, topSpeed * 0.5f);
    parkHero(kb::Vec2(48, 300));  // away from the fly
    // Starts at 1 because the contact frame already counted as the first of the 300 poisoned
    // frames.
    int frames = 1;
    // During these frames the fly runs right for about 320 points and comes only partly back, so
    // it stays right of x = 336 and can't touch the hero at x = 48 again.
    while (p->getIsPoison() && frames < 400) {
        quietFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 300);
    EXPECT_FLOAT_EQ(p->getVelocity().x, topSpeed);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 4) << "one touch, one point";
}

TEST_F(FlyPoisonTest, StreamedOutItKeepsDirectionAndRate) {
    makeLevel(true);
    // Saving writes a record into the spawn cell and also takes the fly off the map's list of
    // moving enemies.
    fly->saveInstaneState();
    CELL* cell = map->getCell(6, 10);
    ASSERT_EQ(cell->objects.size(), 1u);
    const TILE_MAP_DATA& record = cell->objects.front();
    EXPECT_EQ(record.type, TYPE_FLY_POISON);
    EXPECT_EQ(record.moveDirection, "");
    EXPECT_FLOAT_EQ(record.interval, 0.5f);
    EXPECT_TRUE(map->getMovingEnemies().empty());
}

TEST_F(FlyPoisonTest, LeavingThroughTheBorderItIsSavedIntoItsSpawnCell) {
    makeLevel(true);
    // The game scene's border, drawn tight around the fly: its right edge 100 points ahead.
    kb::Node* border = kb::Node::create();
    border->setPosition(336, 208);
    // The box is 200 wide around x = 336, which puts its right edge at 436.
    kb::PhysicsBody* edge = kb::PhysicsBody::createEdgeBox(kb::Size(200, 200));
    edge->setCategoryBitmask(CATEGORY_BORDER);
    edge->setContactTestBitmask(CONTACT_MASK_BORDER);
    edge->setCollisionBitmask(0);
    border->setPhysicsBody(edge);
    map->getParent()->addChild(border);
    // The map lets go of the fly when it leaves, and the loop and the checks below still read it,
    // so the test keeps its own reference.
    kb::RefPtr<FlyPoison> keep(fly);
    int frames = 0;
    while (fly->getParent() && frames < 120) {
        quietFrame();
        ++frames;
    }
    // The fly's centre would need 60 frames to cover the 100 points; its box reaches the edge
    // earlier.
    EXPECT_LT(frames, 60);
    EXPECT_EQ(fly->getParent(), nullptr);
    EXPECT_TRUE(map->getMovingEnemies().empty());
    CELL* cell = map->getCell(6, 10);
    ASSERT_EQ(cell->objects.size(), 1u);
    EXPECT_EQ(cell->objects.front().position, kb::Vec2(336, 208)) << "its spawn cell, not where it left";
    // Streaming the cell in again has to build a new fly from the record, with the starting
    // position and velocity and nothing left from the earlier flight.
    map->prepareGameObjectOnMap(cell);
    auto* again = first<FlyPoison>(TYPE_FLY_POISON);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPosition(), kb::Vec2(336, 208));
    EXPECT_EQ(again->getVelocity(), kb::Vec2(100, 64));
}
