// The crazy dog and the training panda on a small level: waking, running, exploding, stomps.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "model/GameRules.h"
#include "model/PhysicsCategories.h"
#include "objects/CrazyDog.h"
#include "objects/DummyPanda.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "render/ParticleSystemQuad.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

// An empty string stands for no object, no skeleton or nothing playing on track 0, so a comparison
// with a clip name then simply fails and the test does not crash.
std::string animationOf(GameObject* o) {
    kb::TrackEntry* e = o && o->getSkeleton() ? o->getSkeleton()->getCurrent(0) : nullptr;
    return e ? e->getAnimationName() : "";
}

bool inList(const SimpleMap::GameObjectList& list, GameObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

class CrazyDogTest : public kbtest::ObjectsTest {
protected:
    /// Ground along the bottom; an enabled dog at (1, 1), one without "Amount" at (1, 14), a
    /// training panda at (1, 17); the hero starts at (1, 0).
    void SetUp() override {
        ObjectsTest::SetUp();
        // Rows run from top to bottom, so the last string is row 0 and the string before it is row
        // 1. In " d            z  P" the letters stand at columns 1, 14 and 17 of that row.
        level({"", "", "", "", "", "", "", "", "", "", "", "GGGGGGGGGGGGGGGGGGGGG"}, {},
              {"", "", "", "", "", "", "", "", "", "", " d            z  P"},
              {"", "", "", "", "", "", "", "", "", "", "S"});
        start();
        // Objects get their physics bodies during a frame, not when they are built. Without this
        // step the body checks in the tests would meet a null pointer.
        quietFrame();  // bodies
        dog = first<CrazyDog>(TYPE_CRAZY_DOG);
        ASSERT_NE(dog, nullptr);
        // The extra reference keeps the dog alive once the map has removed it, so tests can still
        // ask a finished dog for its parent and animation.
        keep = dog;
    }

    /// The hero touches the sleeping dog and steps back out of its way; returns the frames it
    /// took until the dog runs.
    int wake() {
        // One frame of overlap is enough to start the waking. The hero then goes up to y = 300,
        // more than 128 points above the dog, where neither the run nor the burn reaches him.
        parkHero(dog->getPosition());
        quietFrame();
        parkHero(kb::Vec2(16, 300));
        int frames = 0;
        // The cap of 100 frames ends the loop when the dog fails to wake. The frame of the touch
        // itself is not counted, so a normal waking returns 29.
        while (!dog->getIsActive() && frames < 100) {
            quietFrame();
            ++frames;
        }
        return frames;
    }

    CrazyDog* dog = nullptr;
    kb::RefPtr<CrazyDog> keep;
};

}  // namespace

TEST_F(CrazyDogTest, ADogWithoutAmountNeverWakes) {
    // Both dogs share one type. The level's second dog is the last in the list, and the assertion
    // below proves that it is not the one the fixture holds.
    auto* sleeper = dynamic_cast<CrazyDog*>(objectsOf(TYPE_CRAZY_DOG).back());
    ASSERT_NE(sleeper, dog);
    EXPECT_FALSE(sleeper->getIsEnabled());
    parkHero(sleeper->getPosition());
    quietFrames(60);
    // With no body there is nothing for the hero to touch, which is why standing on this dog for
    // 60 frames neither wakes it nor costs him health.
    EXPECT_EQ(sleeper->getGameBody(), nullptr);
    EXPECT_FALSE(sleeper->getIsActive());
    EXPECT_EQ(animationOf(sleeper), "idle");
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
}

TEST_F(CrazyDogTest, SleepingBodyAndPlacement) {
    kb::PhysicsBody* body = dog->getGameBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_FALSE(body->isGravityEnabled());
    EXPECT_FALSE(body->isRotationEnabled());
    EXPECT_EQ(body->getCategoryBitmask(), CATEGORY_CRAZY_DOG);
    EXPECT_EQ(body->getContactTestBitmask(), 0x10005u);
    EXPECT_EQ(body->getCollisionBitmask(), 0x1au);
    EXPECT_NEAR(dog->getBottom(), 48 - 25.6f, 1e-4);  // on the ground body's top (22.4)
    // The object's own sprite is fully transparent. What the player sees is the skeleton, which
    // keeps its own opacity of 255.
    EXPECT_EQ(dog->getOpacity(), 0);
}

TEST_F(CrazyDogTest, WakesRunsAtItsSpeedAndExplodesOnTheHundredTwentiethFrame) {
    parkHero(dog->getPosition());
    quietFrame();
    EXPECT_EQ(animationOf(dog), "open");
    EXPECT_LT(dog->getScaleX(), 0) << "turned round";
    // An empty contact mask keeps the hero, who still overlaps the dog in this frame, from setting
    // off the explosion before the dog has begun to run.
    EXPECT_EQ(dog->getGameBody()->getContactTestBitmask(), 0u) << "no contacts while it wakes";
    EXPECT_FALSE(dog->getIsActive());
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5) << "waking it does not hurt";
    parkHero(kb::Vec2(16, 300));

    // The touching frame was stepped above and is missing from this count, so the check adds one:
    // 29 + 1 = 30 frames, or 0.5 s at 60 frames per second.
    int waking = 0;
    while (!dog->getIsActive() && waking < 100) {
        quietFrame();
        ++waking;
    }
    EXPECT_EQ(waking + 1, 30) << "\"open\" lasts 0.5 s, from the frame it was touched";
    EXPECT_EQ(animationOf(dog), "run");
    EXPECT_TRUE(dog->getGameBody()->isGravityEnabled());
    EXPECT_EQ(dog->getGameBody()->getContactTestBitmask(), 0x10005u);
    EXPECT_NEAR(dog->getGameBody()->getVelocity().x, 300, 1e-3);

    int running = 0;
    // Leaving the moving enemies marks the explosion, as the dog drops out of that list in the
    // frame it blows up. The expected 120 frames are a fuse of 2 s.
    while (inList(map->getMovingEnemies(), dog) && running < 200) {
        quietFrame();
        ++running;
        if (running == 60) {
            EXPECT_NEAR(dog->getGameBody()->getVelocity().x, 300, 1e-3);
        }
    }
    EXPECT_EQ(running, 120);
    EXPECT_FALSE(dog->getIsActive());
    EXPECT_EQ(animationOf(dog), "bum");
    EXPECT_EQ(plays("crazy_dog.mp3"), 1u);
    EXPECT_EQ(dog->getGameBody()->getContactTestBitmask(), 0u);
    quietFrame();
    EXPECT_NEAR(dog->getGameBody()->getVelocity().x, 0, 1e-3) << "the run is cancelled";
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5) << "the hero was far away";
    // Removal is due 0.6 s after the blast, which is 36 frames, so 40 leaves a small margin.
    quietFrames(40);  // "bum" 0.5 s, then 0.1 s
    EXPECT_EQ(dog->getParent(), nullptr);
}

TEST_F(CrazyDogTest, TheWakeUpTheFuseAndTheBlastCanBeRead) {
    // Waking: "open" plays its 30 frames in front of the hero who woke it.
    parkHero(dog->getPosition());
    quietFrame();
    parkHero(kb::Vec2(16, 300));
    kb::SkeletonAnimation* heroSkeleton = hero()->getSkeleton();
    ASSERT_NE(heroSkeleton, nullptr);
    // Each pass checks first and steps afterwards. Starting at 1 accounts for the touching frame,
    // so 29 passes lead exactly to the frame in which the dog becomes active.
    for (int f = 1; f < 30; ++f) {
        ASSERT_EQ(animationOf(dog), "open") << "frame " << f;
        EXPECT_GT(dog->getSkeleton()->getGlobalZOrder(), heroSkeleton->getGlobalZOrder());
        EXPECT_TRUE(dog->getSkeleton()->isVisible());
        EXPECT_EQ(dog->getSkeleton()->getOpacity(), 255);
        quietFrame();
    }
    ASSERT_TRUE(dog->getIsActive());
    // The 2 s fuse: steady for the first second, then blinking red until the blast.
    int lit = 0, litBeforeWarning = 0, changes = 0;
    bool was = false;
    // Stops one frame short of the 120th, in which the dog explodes, so that all samples belong to
    // the burning fuse and the next frame is the blast.
    for (int f = 1; f <= 119; ++f) {
        quietFrame();
        const bool now = dog->isFuseLit();
        EXPECT_EQ(now, dog->getSkeleton()->getColor() != kb::Color3B::WHITE);
        if (now) ++lit;
        // Counts red frames in the first second. The limit of 59 stays just short of the turn to
        // blinking at about frame 60, so rounding of the fuse time cannot upset the check.
        if (now && f < 59) ++litBeforeWarning;
        // Counts switches in both directions, so a single lasting turn to red gives 1 and fails
        // the demand for at least 8.
        if (now != was) ++changes;
        was = now;
    }
    EXPECT_EQ(litBeforeWarning, 0);
    EXPECT_GE(lit, 25);
    EXPECT_GE(changes, 8) << "it blinks, it does not just turn red";
    // The blast: embers spread to the burn's reach around the dog.
    quietFrame();
    ASSERT_EQ(animationOf(dog), "bum");
    auto* embers = dynamic_cast<kb::ParticleSystemQuad*>(map->getChildByName(SimpleMap::kBurnReachName));
    ASSERT_NE(embers, nullptr);
    EXPECT_EQ(embers->getConfig().mode, kb::ParticleConfig::Mode::RADIUS);
    EXPECT_FLOAT_EQ(embers->getConfig().endRadius, SimpleMap::kBurnReach);
    EXPECT_LT(embers->getPosition().distance(dog->getPosition()), 1);
    quietFrames(60);
    EXPECT_EQ(map->getChildByName(SimpleMap::kBurnReachName), nullptr) << "the embers clear away";
}

TEST_F(CrazyDogTest, AStompedDogLosesItsLitFuse) {
    wake();
    // Frame 100 of 120 lies in the blinking second half, so the stomp comes while the warning runs
    // and has to clear both the flag and the red tint.
    quietFrames(100);
    ASSERT_TRUE(dog->getIsActive());
    dog->beAttacked();
    EXPECT_FALSE(dog->isFuseLit());
    EXPECT_EQ(dog->getSkeleton()->getColor(), kb::Color3B::WHITE);
}

TEST_F(CrazyDogTest, TheBurnHurtsAHeroWithin128Points) {
    wake();
    quietFrames(119);
    // The hero is placed just before the 120th frame. The dog runs 300 points per second, about 5
    // a frame, so the distance at the blast is still close to 100 and inside the reach of 128.
    parkHero(dog->getPosition() + kb::Vec2(0, 100));
    quietFrame();
    ASSERT_EQ(animationOf(dog), "bum");
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 1);
    EXPECT_TRUE(hero()->getIsImmotal());
}

TEST_F(CrazyDogTest, TheBurnSparesAHeroFurtherAway) {
    wake();
    quietFrames(119);
    // At 140 points straight up he is outside the reach of 128, and the dog's last sideways step
    // can only increase the distance.
    parkHero(dog->getPosition() + kb::Vec2(0, 140));
    quietFrame();
    ASSERT_EQ(animationOf(dog), "bum");
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    EXPECT_FALSE(hero()->getIsImmotal());
}

TEST_F(CrazyDogTest, RunningIntoTheAwakeDogMakesItExplode) {
    wake();
    quietFrames(10);
    // He is not scrolling down, so the touch counts as a collision and sets off the blast long
    // before the fuse ends. The burn takes 4 of his 5 health points.
    parkHero(dog->getPosition());
    quietFrame();
    EXPECT_EQ(animationOf(dog), "bum");
    EXPECT_FALSE(inList(map->getMovingEnemies(), dog));
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 1) << "the burn at distance 0";
}

TEST_F(CrazyDogTest, AStompOnTheRunningDogKillsIt) {
    AchievementManager* achievements = AchievementManager::getInstance();
    // The manager is a shared instance that may already hold a count, so the test compares with
    // the value read here and not with a fixed number.
    int hammer = achievements->getCurrentValueOfAchievement(achievement::HAMMER);
    wake();
    quietFrames(10);
    // This flag turns the same touch into a stomp. It must be set before the hero is placed on the
    // dog, or the contact would make the dog explode.
    hero()->setIsScrollingDown(true);
    parkHero(dog->getPosition());
    quietFrame();
    EXPECT_EQ(animationOf(dog), "death");
    // A stomped dog stays active although it has left the moving enemies, while an exploded one
    // becomes inactive. The active flag alone therefore does not tell whether a dog is still
    // running.
    EXPECT_TRUE(dog->getIsActive());
    EXPECT_FALSE(inList(map->getMovingEnemies(), dog));
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_CRAZY_DOG), LevelScore::getMark(TYPE_CRAZY_DOG));
    EXPECT_EQ(achievements->getCurrentValueOfAchievement(achievement::HAMMER), hammer + 1);
    EXPECT_EQ(plays("enemy_death.mp3"), 1u);
    EXPECT_EQ(plays("crazy_dog.mp3"), 0u);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
    quietFrames(50);  // "death" 0.7 s, then 0.1 s
    EXPECT_EQ(dog->getParent(), nullptr);
}

TEST_F(CrazyDogTest, HitsOnASleepingDogAreIgnoredAndItComesBackAsleepWithItsFuse) {
    dog->beAttacked();
    EXPECT_EQ(animationOf(dog), "idle");
    wake();
    quietFrames(30);
    // Writes the dog back into the record list of its start cell (1, 1), wherever it has run to by
    // now.
    dog->saveInstaneState();  // pushed off through the border
    CELL* cell = map->getCell(1, 1);
    ASSERT_EQ(cell->objects.size(), 1u);
    const TILE_MAP_DATA record = cell->objects.front();  // preparing the cell consumes it
    EXPECT_EQ(record.amount, 1);
    EXPECT_FLOAT_EQ(record.interval, 1.5f);
    // The saved timer is what remains of the fuse: 30 frames of running use up 0.5 s of the 2 s
    // and leave 1.5 s. That this equals the interval is a coincidence of the numbers.
    EXPECT_NEAR(record.timer, 2 - 30 * kobrisk::kFixedStep, 1e-4);
    map->prepareGameObjectOnMap(cell);
    auto* again = dynamic_cast<CrazyDog*>(objectsOf(TYPE_CRAZY_DOG).back());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->getIsActive());
    // The rebuilt dog sleeps again but takes over the shortened fuse, so leaving and re-entering
    // the screen does not give it a full 2 s.
    EXPECT_NEAR(again->getFuseTime(), record.timer, 1e-6);
}

TEST_F(CrazyDogTest, PandaIsDestroyedOnlyByAStomp) {
    DummyPanda* panda = first<DummyPanda>(TYPE_DUMMY_PANDA);
    ASSERT_NE(panda, nullptr);
    kb::RefPtr<DummyPanda> keepPanda(panda);
    ASSERT_NE(panda->getGameBody(), nullptr);
    EXPECT_FALSE(panda->getGameBody()->isDynamic());
    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(score->getTotalPanda(), 1);

    parkHero(panda->getPosition());
    // An ordinary touch, even one lasting several frames, leaves the panda idle and uncounted.
    quietFrames(5);
    EXPECT_EQ(animationOf(panda), "idle");
    EXPECT_EQ(score->getNumberPandaKill(), 0);

    // Takes the hero off the panda first, so that the stomp below begins as a new contact and does
    // not continue the old one.
    parkHero(kb::Vec2(16, 300));
    quietFrames(2);
    hero()->setIsScrollingDown(true);
    parkHero(panda->getPosition());
    quietFrame();
    EXPECT_EQ(animationOf(panda), "bum");
    EXPECT_EQ(score->getNumberPandaKill(), 1);
    EXPECT_EQ(score->pointAnObject(TYPE_DUMMY_PANDA), LevelScore::getMark(TYPE_DUMMY_PANDA));
    EXPECT_EQ(plays("dummy_panda.mp3"), 1u);
    // A second hit while the panda is already bursting must not count again, or one panda would
    // raise the kill number twice.
    panda->beAttacked();  // a kunai in the same step
    EXPECT_EQ(score->getNumberPandaKill(), 1);
    quietFrames(45);  // "bum" 0.6 s, then 0.1 s
    EXPECT_EQ(panda->getParent(), nullptr);
    EXPECT_FALSE(inList(map->getMovingEnemies(), panda));
}
