/*
 * Runs a real game scene without a window for the tests built on it. The screen and game data are
 * prepared once per suite, while score, stored settings and the loading route are set afresh for
 * each test. A test then calls startLevel, startPlaying and step in that order, and TearDown
 * undoes the global state it leaves behind.
 */
#include "SceneFixture.h"

#include "TestEnvironment.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/UserDefault.h"
#include "events/EventDispatcher.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace kbtest {

std::string sceneFixture(const std::string& name) { return sourceDir() + "/tests/scene/fixtures/" + name; }

void SceneTest::SetUpTestSuite() {
    kobrisk::setUpScreen(KOBRISK_DEFAULT_ASSET_DIR, kb::Size(1280, 720), 4096, 96);
    kb::SimpleAudioEngine::getInstance()->useRecorder();
    kobrisk::prepareGameData();
    kobrisk::GameResources::loadLevelResources(1, false);
}

void SceneTest::SetUp() {
    kb::SimpleAudioEngine::getInstance()->useRecorder();
    kobrisk::LevelScore* score = kobrisk::LevelScore::getInstance();
    score->setCurrentWorld(1);
    score->setCurrentLevel(1);
    // A reset keeps world and level, which is why both are set explicitly.
    score->reset();
    for (const char* key : {"DIE_COUNT_KEY", "levelshowrating", "donerating"})
        kb::UserDefault::getInstance().deleteValueForKey(key);
    // The callback holds this fixture, so TearDown must remove it before the fixture is destroyed.
    kobrisk::setLoadingRoute([this](kobrisk::LOADING_TYPE type, int value, bool clear) {
        routes.push_back({type, value, clear});
    });
}

void SceneTest::TearDown() {
    kb::Director::getInstance()->reset();
    kb::Director::getInstance()->getEventDispatcher()->forgetAllTouches();
    kobrisk::GameScene::setTileMapFileOverride("");
    kobrisk::setLoadingRoute(nullptr);
}

kobrisk::GameScene* SceneTest::startLevel(const std::string& fixture, int level) {
    kobrisk::LevelScore::getInstance()->setCurrentLevel(level);
    kobrisk::GameScene::setTileMapFileOverride(sceneFixture(fixture));
    kb::Scene* scene = kobrisk::GameScene::createScene();
    EXPECT_NE(scene, nullptr);
    kb::Director::getInstance()->runWithScene(scene);
    // A pass of zero length brings the scene on stage without moving time, so game() can find it.
    kb::Director::getInstance()->mainLoop(0);
    return game();
}

kobrisk::GameScene* SceneTest::game() const { return kobrisk::GameScene::getRunningGameScene(); }

void SceneTest::step(int frames) {
    // With any other kind of clock the cast gives null, and only the director is stepped.
    auto* clock = dynamic_cast<kb::VirtualClock*>(&kb::Clock::get());
    for (int i = 0; i < frames; ++i) {
        input.advanceFrame();
        kb::Director::getInstance()->mainLoop(1.0f / 60.0f);
        if (clock) clock->advance(1.0 / 60.0);
    }
}

void SceneTest::startPlaying(int frames) {
    input.tap();
    step(frames);
}

std::string SceneTest::dialog() const {
    // A std::string must not be built from a null pointer, so no open dialog becomes "".
    const char* name = kobrisk::openDialogName(game());
    return name ? name : "";
}

}  // namespace kbtest
