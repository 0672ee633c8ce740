// A shipped level in steady play allocates nothing per frame: the whole frame (physics steps with
// the hero's resting contacts, his state machine, the map's streaming check, skeletons, HUD and
// parallax) once the level has started and nothing new is built.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "SceneFixture.h"
#include "core/Director.h"
#include "core/Ref.h"
#include "map/SimpleMap.h"
#include "player/Player.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

uint64_t allocationsDuring(const std::function<void()>& work) {
    const uint64_t before = kbbench::countedAllocations();
    {
        kbbench::AllocationScope scope;
        work();
    }
    return kbbench::countedAllocations() - before;
}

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

}  // namespace
