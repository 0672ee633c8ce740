// A shipped level in steady play allocates nothing per frame: the whole frame (physics steps with
// the hero's resting contacts, his state machine, the map's streaming check, skeletons, HUD and
// parallax) once the level has started and nothing new is built.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "AllocationCounter.h"
#include "SceneFixture.h"
#include "SimScript.h"
#include "Simulator.h"
#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Ref.h"
#include "loading/SkeletonPool.h"
#include "map/SimpleMap.h"
#include "player/Player.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

using kbbench::allocationsDuring;

TEST_F(SceneTest, AShippedLevelStandingStillAllocatesNothingPerFrame) {
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    LevelScore::getInstance()->setCurrentLevel(1);
    GameScene::setTileMapFileOverride("");  // "sync_assets/Level1.tmx" as shipped
    kb::Scene* scene = GameScene::createScene();
    ASSERT_NE(scene, nullptr);
    kb::Director::getInstance()->runWithScene(scene);
    kb::Director::getInstance()->mainLoop(0);
    ASSERT_TRUE(game() && game()->getMap());
    startPlaying(40);  // the first touch: the hero lands and runs
    input.stopPress(game());
    step(20);  // he has stopped and stands
    Player* hero = game()->getMap()->getPlayer();
    ASSERT_NE(hero, nullptr);
    const float x = hero->getPositionX();
    EXPECT_EQ(allocationsDuring([&] { step(60); }), 0u);
    EXPECT_NEAR(hero->getPositionX(), x, 1.0f);  // he stood all along
    EXPECT_FALSE(game()->getMap()->getIsLevelOver());
    input.stopRelease(game());
}

TEST_F(SceneTest, AShippedLevelPlayedToItsFinishLineAllocatesNothingPerFrame) {
    // Its recorded solution: scenery, regions, enemies and their skeletons streaming in, enemies
    // stomped, bonuses eaten, rocks broken, flames fired. What all that takes was set aside when
    // the level loaded. The finish line's own frame (the confetti) ends the count.
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    constexpr int kLevel = 7;
    std::ifstream file(kbtest::sourceDir() + "/assets/levels/solutions/Level7.script");
    std::stringstream text;
    text << file.rdbuf();
    const SimScriptResult script = parseSimScript(text.str());
    ASSERT_TRUE(file && script && !script.commands.empty()) << script.error;
    LevelScore::getInstance()->setCurrentLevel(kLevel);
    GameScene::setTileMapFileOverride("");
    kb::Scene* scene = GameScene::createScene();
    ASSERT_NE(scene, nullptr);
    kb::Director::getInstance()->runWithScene(scene);
    kb::Director::getInstance()->mainLoop(0);
    ASSERT_TRUE(game() && game()->getMap());
    const int firstCounted = script.commands.front().frame + 60;  // the hero has landed and runs
    size_t next = 0;
    uint64_t allocations = 0, lastFrame = 0;
    int counted = 0;
    for (int frame = 0; frame < 20000 && !game()->getIsComplete() && !game()->getMap()->getIsLevelOver(); ++frame) {
        while (next < script.commands.size() && script.commands[next].frame <= frame)
            applySimCommand(script.commands[next++], input, std::cerr);
        if (frame < firstCounted) {
            step();
            continue;
        }
        // The frame, as the game's loop runs it; the touches reach the dispatcher before it.
        input.advanceFrame();
        lastFrame = allocationsDuring([] { kb::Director::getInstance()->mainLoop(1.0f / 60.0f); });
        if (auto* clock = dynamic_cast<kb::VirtualClock*>(&kb::Clock::get())) clock->advance(1.0 / 60.0);
        allocations += lastFrame;
        ++counted;
    }
    ASSERT_TRUE(game()->getIsComplete()) << "the solution no longer reaches the finish line";
    EXPECT_GT(counted, 1000);
    EXPECT_EQ(allocations - lastFrame, 0u) << "in " << counted - 1 << " frames of play";
}

TEST_F(SceneTest, SkeletonsReservedAtLoadAreMadeInPlayWithoutTheHeap) {
    // What a streamed-in enemy or bonus does with its skeleton: made from the shared data, an
    // animation set, let go. Kinds alternate, so each node takes lists another kind gave back and
    // must show its own attachments, not what the last owner's slots held.
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    std::vector<kb::SkeletonData*> kinds;
    for (GAME_OBJECT_TYPE_2 kind : {TYPE_CRAZY_DOG, TYPE_PIZZA, TYPE_DRAGON_SPIKE, TYPE_FLAME})
        if (kb::SkeletonData* data = SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(kind))
            kinds.push_back(data);
    ASSERT_EQ(kinds.size(), 4u);
    for (kb::SkeletonData* data : kinds) kb::SkeletonAnimation::reserveInstances(data, 2);
    for (int twice = 0; twice < 2; ++twice) {  // room in both lists of the autorelease pool, as in play
        for (int i = 0; i < 16; ++i) kb::Node::create();
        kb::AutoreleasePool::getInstance().clear();
    }
    for (int round = 0; round < 3; ++round) {
        for (kb::SkeletonData* data : kinds) {
            kb::SkeletonAnimation* node = nullptr;
            EXPECT_EQ(allocationsDuring([&] {
                          node = kb::SkeletonAnimation::createWithData(data);
                          node->setAnimation(0, data->getAnimations().front()->getName(), true);
                          node->update(0.1f);
                      }),
                      0u)
                << data->getName() << " in round " << round;
            kb::Skeleton* skeleton = node->getSkeleton();
            ASSERT_NE(skeleton, nullptr);
            for (size_t i = 0; i < skeleton->getSlots().size(); ++i) {
                const kb::Slot& slot = skeleton->getSlots()[i];
                EXPECT_EQ(&slot.getData(), &data->getSlots()[i]);
                EXPECT_EQ(slot.attachment, slot.attachmentName.empty()
                                               ? nullptr
                                               : skeleton->getAttachment(static_cast<int>(i), slot.attachmentName));
            }
            kb::AutoreleasePool::getInstance().clear();
        }
    }
}

}  // namespace
