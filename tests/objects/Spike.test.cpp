// Spikes and flame roots: their timers in frames of the fixed step, and what they report.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "model/PhysicsCategories.h"
#include "objects/Flame.h"
#include "objects/FlameRoot.h"
#include "objects/Spike.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

// An empty string stands for no object, no skeleton or nothing playing on track 0. The flame root
// test relies on the last case to recognise an idle nozzle.
std::string animationOf(GameObject* o) {
    kb::TrackEntry* e = o && o->getSkeleton() ? o->getSkeleton()->getCurrent(0) : nullptr;
    return e ? e->getAnimationName() : "";
}

// SetUp() runs no frame, so the tests count from frame 1 and the objects have no bodies until the
// first frame has passed.
class SpikeTest : public kbtest::ObjectsTest {
protected:
    /// A floor spike at (1, 6), a flame root firing up at (1, 10), one firing down at (8, 14).
    void SetUp() override {
        ObjectsTest::SetUp();
        // Rows are listed from the top: index 3 of twelve is row 8 and index 10 is row 1. The
        // column is the place of the letter in its string.
        level({"", "", "", "", "", "", "", "", "", "", "", "GGGGGGGGGGGGGGGGGGGG"}, {},
              {"", "", "", "              x", "", "", "", "", "", "", "      s   o"},
              {"", "", "", "", "", "", "", "", "", "", "S"});
        start();
        spike = first<Spike>(TYPE_SPIKE);
        // A fatal failure here keeps the test body from running, so tests may use the pointer
        // without checking it.
        ASSERT_NE(spike, nullptr);
        // The hero is parked high at the left edge, away from the spike and both roots, so that he
        // does not disturb the timing tests.
        parkHero(kb::Vec2(16, 300));
    }
    Spike* spike = nullptr;
};

}  // namespace

TEST_F(SpikeTest, ChangesEveryHundredTwentyFramesRisingFirst) {
    EXPECT_EQ(spike->getPeriod(), 2);
    EXPECT_EQ(spike->getStandingAnimation(), "standing");
    EXPECT_EQ(spike->getRisingAnimation(), "uping");
    EXPECT_EQ(animationOf(spike), "standing");
    quietFrame();
    ASSERT_NE(spike->getGameBody(), nullptr);
    EXPECT_FALSE(spike->getGameBody()->isDynamic());
    EXPECT_EQ(spike->getGameBody()->getCategoryBitmask(), CATEGORY_SPIKE);
    // The mask is 0 only until the first change. Each later lowering sets 0x10000, as the loop
    // below checks.
    EXPECT_EQ(spike->getGameBody()->getContactTestBitmask(), 0u) << "a lowered spike reports nothing";

    std::vector<int> changes;
    bool raised = false;
    // Starts at 2 because the frame above was the first. A period of 2 seconds at 60 frames a
    // second gives changes at 120, 240 and 360.
    for (int frame = 2; frame <= 360; ++frame) {
        quietFrame();
        if (spike->getIsAttacking() != raised) {
            raised = spike->getIsAttacking();
            changes.push_back(frame);
            EXPECT_EQ(animationOf(spike), raised ? "uping" : "standing");
            // Raised, the spike adds 0x1 and 0x4, the categories of hero and kunai, to the 0x10000
            // it keeps when lowered. Its body stays in the world throughout; only the mask
            // switches.
            EXPECT_EQ(spike->getGameBody()->getContactTestBitmask(), raised ? 0x10005u : 0x10000u);
            EXPECT_TRUE(spike->getGameBody()->isInWorld());
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{120, 240, 360}));
}

TEST_F(SpikeTest, ARaisedSpikeHurtsTheHeroOnce) {
    quietFrames(120);
    ASSERT_TRUE(spike->getIsAttacking());
    // The hero is moved only once the spike is up, so the contact begins with a spike that can
    // hurt.
    parkHero(spike->getPosition());
    // Three frames of lasting contact must cost a single point and play the sound once, not once
    // per frame.
    quietFrames(3);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 4);
    EXPECT_EQ(plays("floor_spike.mp3"), 1u);
}

TEST_F(SpikeTest, PlacementByDirection) {
    struct Case {
        const char* direction;
        float nodeDy;
        kb::Vec2 skeleton;
        float rotation;
        const char* standing;
    } cases[] = {
        {"Up", 0, {16, 32}, 0, "standing_2"},
        {"Down", -14.4f, {16, 6}, 0, "standing"},
        {"Left", 0, {32, 16}, 90, "standing_2"},
    };
    for (const Case& c : cases) {
        TILE_MAP_DATA data;
        data.type = TYPE_SPIKE;
        data.moveDirection = c.direction;
        data.position = kb::Vec2(100, 100);
        // The period is a whole number, so 0.5 loses its fraction and becomes 0.
        data.interval = 0.5f;
        Spike* s = Spike::create(data);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->getPositionY(), 100 + c.nodeDy, 1e-4) << c.direction;
        EXPECT_EQ(s->getSkeleton()->getPosition(), c.skeleton) << c.direction;
        EXPECT_EQ(s->getSkeleton()->getRotation(), c.rotation) << c.direction;
        EXPECT_EQ(s->getStandingAnimation(), c.standing) << c.direction;
        EXPECT_EQ(s->getPeriod(), 0) << "a Timer below 1 changes on every frame";
    }
}

TEST_F(SpikeTest, FlameRootFiresFirstAfterItsIntervalThenEveryHundredTwentyFrames) {
    auto roots = objectsOf(TYPE_FLAME_ROOT);
    ASSERT_EQ(roots.size(), 2u);
    // The order of the list is not relied on: of the two roots, the one whose direction is UP is
    // picked, wherever it stands.
    auto* up = dynamic_cast<FlameRoot*>(roots[0]->getCurrentDirection() == DIRECTION_UP ? roots[0] : roots[1]);
    ASSERT_NE(up, nullptr);
    quietFrame();
    ASSERT_NE(up->getGameBody(), nullptr);
    EXPECT_EQ(up->getGameBody()->getCategoryBitmask(), CATEGORY_FLAME);
    EXPECT_EQ(up->getGameBody()->getContactTestBitmask(), 0x10000u);
    EXPECT_EQ(animationOf(up), "") << "the idle nozzle is the setup pose";

    std::vector<int> starts, shots;
    size_t flames = 0, fired = 0;
    for (int frame = 2; frame <= 560; ++frame) {
        // Read before the frame, so that only the change from idle to attacking is recorded and
        // not each frame of the attack.
        bool attacking = up->getIsAttacking();
        quietFrame();
        if (!attacking && up->getIsAttacking()) {
            starts.push_back(frame);
            EXPECT_EQ(animationOf(up), "start");
        }
        size_t now = map->getProjectiles().size();
        // Only growth counts as a shot. The stored size is updated on every frame, so flames that
        // disappear lower the base for the next comparison.
        if (now > flames) {
            shots.push_back(frame);
            fired += now - flames;
        }
        flames = now;
    }
    // The first attack waits 300 frames and the next ones 120 each. The loop ends at 560, after
    // the third shot and before a fourth attack at 660.
    EXPECT_EQ(starts, (std::vector<int>{300, 420, 540}));
    // 0.1 s of engine time after "start": six engine frames counting the one it started in.
    EXPECT_EQ(shots, (std::vector<int>{305, 425, 545}));
    // Three shots from each of two roots.
    EXPECT_EQ(fired, 6u) << "both roots fire on the same frames";
    EXPECT_EQ(plays("flame_thrown.mp3"), 6u);
}

TEST_F(SpikeTest, FlamesLeaveTheirRootAwayFromIt) {
    // attack() is called directly to skip the timers. No frame runs afterwards, so the flames are
    // still exactly where they were created.
    for (GameObject* o : objectsOf(TYPE_FLAME_ROOT)) static_cast<FlameRoot*>(o)->attack();
    auto flames = objectsOf(TYPE_FLAME);
    ASSERT_EQ(flames.size(), 2u);
    for (GameObject* f : flames) {
        bool fromDown = f->getCurrentDirection() == DIRECTION_DOWN;
        // The "Down" root at (1, 10) fires up from its own position; the "Up" root at (8, 14) down, 10 lower.
        EXPECT_EQ(f->getPosition(), fromDown ? kb::Vec2(336, 48) : kb::Vec2(464, 272 - 10));
        EXPECT_EQ(f->getGameBody()->getVelocity(), fromDown ? kb::Vec2(0, 170) : kb::Vec2(0, -170));
    }
    EXPECT_EQ(map->getProjectiles().size(), 2u);
}
