// The dragon: its attack clock, stomps outside the attack, hurts inside it, turning at rocks.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "model/PhysicsCategories.h"
#include "objects/DragonSpike.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

// The unnamed namespace keeps this helper local, so another test source can define a function of
// the same name without a clash at link time.
std::string animationOf(GameObject* o) {
    kb::TrackEntry* e = o && o->getSkeleton() ? o->getSkeleton()->getCurrent(0) : nullptr;
    return e ? e->getAnimationName() : "";
}

class DragonSpikeTest : public kbtest::ObjectsTest {
protected:
    /// A dragon flying down from (8, 6), an invisible rock at (3, 6) below it; the hero far left.
    void SetUp() override {
        ObjectsTest::SetUp();
        // The dragon's string is the fourth of twelve and so row 8, the rock's is the ninth and so
        // row 3, both at column 6. That leaves five cells of 32 points, or 160, between them.
        level({"", "", "", "", "", "", "", "", "      I", "", "", "GGGGGGGGGGGGGGGGGGGG"}, {}, {"", "", "", "      v"},
              {"", "", "", "", "", "", "", "", "", "", "S"});
        // No frame is stepped after the start. The attack clock therefore begins with the test's
        // own first frame, and tests that need the body must step one themselves.
        start();
        dragon = first<DragonSpike>(TYPE_DRAGON_SPIKE);
        ASSERT_NE(dragon, nullptr);
        keep = dragon;
        parkHero(kb::Vec2(16, 300));
    }
    /// Frames until the dragon attacks (at most `limit`).
    int framesUntilAttack(int limit = 400) {
        // Returns 0 when an attack is already running, and the limit when none comes, so a stuck
        // clock shows up as a wrong number and not as an endless loop.
        int n = 0;
        while (!dragon->getIsAttacking() && n < limit) {
            quietFrame();
            ++n;
        }
        return n;
    }
    DragonSpike* dragon = nullptr;
    kb::RefPtr<DragonSpike> keep;
};

}  // namespace

TEST_F(DragonSpikeTest, BodyAndFlight) {
    EXPECT_EQ(dragon->getGameBody(), nullptr);
    quietFrame();
    kb::PhysicsBody* body = dragon->getGameBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getCategoryBitmask(), CATEGORY_DRAGON_SPIKE);
    EXPECT_EQ(body->getContactTestBitmask(), 0x10105u);
    EXPECT_EQ(body->getCollisionBitmask(), 0u);
    EXPECT_FALSE(body->isGravityEnabled());
    EXPECT_EQ(body->getVelocity(), kb::Vec2(0, -100));
    EXPECT_EQ(dragon->getJumpDirection(), JUMP_DOWN);
    EXPECT_EQ(animationOf(dragon), "flying");
}

TEST_F(DragonSpikeTest, AttacksOnItsHundredEightiethFrameAndAgainAfterEachAttack) {
    // The interval is 3 s, which at 60 frames per second makes 180 frames.
    EXPECT_EQ(framesUntilAttack(), 180);
    EXPECT_EQ(animationOf(dragon), "transform_1");
    EXPECT_EQ(dragon->getAttackClock(), 0);
    int attack = 0;
    // The first attack frame was already stepped by the helper, so the loop counts 59 and the
    // check adds it back: 60 frames for 0.4 s + 0.6 s.
    while (dragon->getIsAttacking() && attack < 200) {
        quietFrame();
        ++attack;
    }
    EXPECT_EQ(attack + 1, 60) << "\"transform_1\" 0.4 s, then \"attack\" 0.6 s, from the frame it started";
    // The change to "transform_2" shows one frame after the attack flag has dropped. That frame
    // already counts as flying, which is why the next wait is 179 and not 180.
    quietFrame();
    EXPECT_EQ(animationOf(dragon), "transform_2");
    EXPECT_EQ(framesUntilAttack(), 179) << "180 flying frames after the attack ended";
}

TEST_F(DragonSpikeTest, StompedOutsideTheAttackItDiesKeepingItsBody) {
    quietFrame();
    AchievementManager* achievements = AchievementManager::getInstance();
    int knight = achievements->getCurrentValueOfAchievement(achievement::DRAGON_KNIGHT);
    hero()->setIsScrollingDown(true);
    parkHero(dragon->getPosition());
    quietFrame();
    EXPECT_EQ(animationOf(dragon), "death");
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_DRAGON_SPIKE), LevelScore::getMark(TYPE_DRAGON_SPIKE));
    EXPECT_EQ(achievements->getCurrentValueOfAchievement(achievement::DRAGON_KNIGHT), knight + 1);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    EXPECT_FALSE(dragon->getIsDestroyed());
    // Death by stomp leaves the contact mask and the attack clock running and does not set the
    // destroyed flag, unlike the direct hit tested further down. Code that looks for dying dragons
    // cannot rely on that flag alone.
    EXPECT_EQ(dragon->getGameBody()->getContactTestBitmask(), 0x10105u);
    float clock = dragon->getAttackClock();
    quietFrame();
    EXPECT_GT(dragon->getAttackClock(), clock);
    // The 0.6 s of "death" are 36 frames, so the dragon is gone well within 40.
    quietFrames(40);  // "death" 0.6 s
    EXPECT_EQ(dragon->getParent(), nullptr);
    EXPECT_TRUE(map->getMovingEnemies().empty());
}

TEST_F(DragonSpikeTest, TouchingItDuringTheAttackHurts) {
    ASSERT_EQ(framesUntilAttack(), 180);
    hero()->setIsScrollingDown(true);  // a stomp does not help now
    parkHero(dragon->getPosition());
    quietFrame();
    // During the attack the touch takes 2 of the 5 health points, even though the same scrolling
    // flag would kill the dragon at other times.
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 3);
    EXPECT_TRUE(hero()->getIsImmotal());
    EXPECT_EQ(animationOf(dragon), "transform_1");
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_DRAGON_SPIKE), 0);
}

TEST_F(DragonSpikeTest, AnInvisibleRockTurnsItBack) {
    // 160 points between the centres: the boxes meet after about 1.3 s.
    int frames = 0;
    while (dragon->getJumpDirection() == JUMP_DOWN && frames < 120) {
        quietFrame();
        ++frames;
    }
    // At 100 points per second, 1.3 s is 78 frames. The range from 70 to 90 allows for small
    // changes in the size of the boxes.
    EXPECT_GT(frames, 70);
    EXPECT_LT(frames, 90);
    EXPECT_EQ(dragon->getVelocity(), kb::Vec2(0, 100));
    // The object keeps its own velocity beside that of the body, and a turn has to reverse both.
    EXPECT_EQ(dragon->getGameBody()->getVelocity(), kb::Vec2(0, 100));
    float y = dragon->getPositionY();
    quietFrames(10);
    EXPECT_GT(dragon->getPositionY(), y);
}

TEST_F(DragonSpikeTest, AKunaiHitStopsItAtOnceAndScoresOnce) {
    quietFrame();
    dragon->beAttacked();
    EXPECT_TRUE(dragon->getIsDestroyed());
    EXPECT_FALSE(dragon->getIsAttacking());
    EXPECT_EQ(dragon->getGameBody()->getContactTestBitmask(), 0u);
    EXPECT_EQ(dragon->getGameBody()->getVelocity(), kb::Vec2::ZERO);
    float clock = dragon->getAttackClock();
    // Neither a repeated hit nor a direct call for the death animation may score or play the sound
    // again. The frozen clock shows that the destroyed dragon also stops being updated towards its
    // next attack.
    dragon->beAttacked();
    dragon->runAnimateDeath();
    quietFrame();
    EXPECT_EQ(dragon->getAttackClock(), clock);
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_DRAGON_SPIKE), LevelScore::getMark(TYPE_DRAGON_SPIKE));
    EXPECT_EQ(plays("enemy_death.mp3"), 1u);
}

TEST_F(DragonSpikeTest, StreamedOutItKeepsDirectionAndInterval) {
    quietFrame();
    dragon->saveInstaneState();
    CELL* cell = map->getCell(8, 6);
    ASSERT_EQ(cell->objects.size(), 1u);
    EXPECT_EQ(cell->objects.front().type, TYPE_DRAGON_SPIKE);
    // A dragon that flies down is stored with an empty direction, so a reader of these records
    // must not expect the word "Down".
    EXPECT_EQ(cell->objects.front().moveDirection, "");
    EXPECT_FLOAT_EQ(cell->objects.front().interval, 3);
}
