// The intro, the splash and the loading scene: their timelines, what they load and in which
// order, and where they lead.

#include "MenuFixture.h"
#include "TestEnvironment.h"
#include "core/Director.h"
#include "data/DataManager.h"
#include "events/EventDispatcher.h"
#include "loading/LoadingScene.h"
#include "loading/SkeletonPool.h"
#include "loading/SplashScene.h"
#include "menus/IntroScene.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/SpriteFrameCache.h"

namespace kbtest {
namespace {

using kobrisk::LoadingScene;
using Kind = kb::AudioCall::Kind;

// Adds to the menu fixture a way to start a loading scene directly and a way to ask which sprite
// sheets are in the cache.
class LoadingTest : public MenuTest {
protected:
    // The one step makes the new scene the running one, so the search afterwards looks inside it.
    // The result is null if no loading scene is found there, which is why tests check it before
    // use.
    LoadingScene* run(LoadingScene::LOADING_TYPE type, int value, bool clear) {
        kb::Director::getInstance()->runWithScene(LoadingScene::createScene(type, value, clear));
        step();  // entered
        return find<LoadingScene>(kb::Director::getInstance()->getRunningScene());
    }
    static bool loaded(const std::string& sheet) {
        return kb::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet);
    }
};

// Level 16 is the first of world 2: (16 - 1) / 15 + 1 = 2. That is why the expected parallax and
// world sheets carry a 2.
TEST_F(LoadingTest, ALevelOfWorld2LoadsItsSheetsInOrderAndItsSkeletons) {
    LoadingScene* loading = run(LoadingScene::LOADING_GAME, 16, true);
    ASSERT_NE(loading, nullptr);
    const int frames = stepUntil([&] { return loading->hasChangedScene(); });
    // 0.3 s after entering, never earlier.
    EXPECT_GE(frames, 18);
    // At 60 frames a second 0.3 s is 18 frames; one more is allowed for rounding in the summed
    // frame times.
    EXPECT_LE(frames, 19);
    const std::vector<std::string> expected = {"parallax/parallax2_1.plist",
                                               "parallax/parallax2_2.plist",
                                               "sprites.plist",
                                               "dialog_reuse.plist",
                                               "rating.plist",
                                               "World2.plist"};
    // Compares the whole list, so a changed order, a repeated sheet or an extra one fails. The
    // loop after it checks that each sheet really reached the frame cache.
    EXPECT_EQ(loading->getSheetsLoaded(), expected);
    for (const std::string& sheet : expected) EXPECT_TRUE(loaded(sheet)) << sheet;
    EXPECT_EQ(kobrisk::SkeletonPool::getInstance()->getCurrentLevel(), 16);
    EXPECT_EQ(kobrisk::SkeletonPool::getInstance()->getCurrentWorld(), 2);
    // The way on is a 0.5 s fade through black.
    auto* transition = dynamic_cast<kobrisk::TransitionScene*>(kb::Director::getInstance()->getNextScene());
    // The fade may still be waiting as the next scene or may already be running. It is looked for
    // before this step and, if not found, once more among the running scene after it.
    step();
    transition = transition ? transition
                            : dynamic_cast<kobrisk::TransitionScene*>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getKind(), kobrisk::TRANSITION_FADE_BLACK);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
}

// Puts the main menu's sheet in the cache and looks whether it survives the loading scene. On the
// way to a level the clear flag decides; on the way to the stage selection the sheet goes even
// with the flag off.
TEST_F(LoadingTest, TheClearFlagMattersOnlyOnTheWayToALevel) {
    struct Case {
        LoadingScene::LOADING_TYPE type;
        bool clear;
        bool menuSheetKept;
    };
    const Case cases[] = {{LoadingScene::LOADING_GAME, false, true},
                          {LoadingScene::LOADING_GAME, true, false},
                          {LoadingScene::LOADING_STAGE_SELECTION, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " clear " << c.clear);
        // Loaded afresh for each case, since the case before may have removed it.
        kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Mainmenu.plist");
        LoadingScene* loading = run(c.type, 1, c.clear);
        ASSERT_NE(loading, nullptr);
        stepUntil([&] { return loading->hasChangedScene(); });
        EXPECT_EQ(loaded("Mainmenu.plist"), c.menuSheetKept);
        // Drops the scenes of this case so the next one starts from an empty director.
        kb::Director::getInstance()->reset();
    }
}

TEST_F(LoadingTest, TheStageSelectionOpensAfter0Point8Seconds) {
    LoadingScene* loading = run(LoadingScene::LOADING_STAGE_SELECTION, 2, true);
    const int frames = stepUntil([&] { return loading->hasChangedScene(); });
    // 0.8 s at 60 frames a second is 48 frames, with one to spare.
    EXPECT_GE(frames, 48);
    EXPECT_LE(frames, 49);
    EXPECT_TRUE(loading->getSheetsLoaded().empty());
    // The scene change only begins the way there, so up to 40 more frames are allowed for the
    // level layer to appear. The line after does the actual check.
    stepUntil([] { return find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene()) != nullptr; }, 40);
    EXPECT_NE(find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene()), nullptr);
}

// The value 7 is cast to a type the scene does not handle. 120 frames are 2 s, well past the 0.3 s
// and 0.8 s of the known types, and the same scene object must still be running.
TEST_F(LoadingTest, AnUnknownTypeStays) {
    LoadingScene* loading = run(static_cast<LoadingScene::LOADING_TYPE>(7), 1, true);
    step(120);
    EXPECT_FALSE(loading->hasChangedScene());
    EXPECT_EQ(find<LoadingScene>(kb::Director::getInstance()->getRunningScene()), loading);
}

TEST_F(LoadingTest, ALevelWithoutARecordGoesBackToTheStageSelection) {
    // Set up before the scene starts, so that a message logged during its first step is caught
    // too.
    LogCapture log;
    LoadingScene* loading = run(LoadingScene::LOADING_GAME, 99, true);
    stepUntil([&] { return loading->hasChangedScene(); }, 60);
    EXPECT_TRUE(loading->hasChangedScene());
    EXPECT_TRUE(log.contains("no level 99"));
    // The missing record must be noticed before any sheet is loaded.
    EXPECT_TRUE(loading->getSheetsLoaded().empty());
}

TEST_F(LoadingTest, IntroHandsOverToTheSplashAfterOneAndAHalfSeconds) {
    kb::Director::getInstance()->runWithScene(kobrisk::IntroScene::createScene());
    const int frames =
        stepUntil([] { return find<kobrisk::SplashScene>(kb::Director::getInstance()->getRunningScene()) != nullptr; });
    // 1.5 s at 60 frames a second is 90 frames; the upper bound leaves two for the scene change.
    EXPECT_GE(frames, 90);
    EXPECT_LE(frames, 92);
}

// Checks order as well as content: progress is still absent after 130 frames, and every sound is
// preloaded before the main menu touches the audio.
TEST_F(LoadingTest, SplashLoadsTheProgressAndTheSoundsBeforeTheMenu) {
    kobrisk::DataManager::destroyInstance();  // a first run: nothing loaded yet
    kb::Director::getInstance()->runWithScene(kobrisk::SplashScene::createScene());
    step(130);
    EXPECT_EQ(kobrisk::DataManager::getInstance()->getWorldNum(), 0);
    const int frames =
        stepUntil([] { return find<kobrisk::MainScene>(kb::Director::getInstance()->getRunningScene()) != nullptr; });
    EXPECT_GE(frames, 0);
    // About 2.3 s in all, then a 1 s fade through black.
    EXPECT_NEAR(130 + frames, 138 + 60, 3);
    EXPECT_EQ(kobrisk::DataManager::getInstance()->getWorldNum(), 3);
    EXPECT_EQ(kobrisk::DataManager::getInstance()->getLevelInfoList().size(), 45u);

    std::vector<std::string> preloaded;
    // The number of calls stands for "not found yet". The test in the loop compares against it so
    // that only the first STOP_MUSIC is kept.
    size_t lastPreload = 0, firstMenuCall = audio->getCalls().size();
    for (size_t i = 0; i < audio->getCalls().size(); ++i) {
        const kb::AudioCall& call = audio->getCalls()[i];
        if (call.kind == Kind::PRELOAD_EFFECT) {
            preloaded.push_back(call.file);
            lastPreload = i;
        } else if (call.kind == Kind::STOP_MUSIC && firstMenuCall == audio->getCalls().size()) {
            firstMenuCall = i;  // the main menu stops the music when it is built
        }
    }
    // The same files in the same order, with none repeated.
    EXPECT_EQ(preloaded, kobrisk::SplashScene::soundEffects());
    EXPECT_LT(lastPreload, firstMenuCall);
}

// Leaves after 60 frames, 1 s into the roughly 2.3 s timeline, then runs 240 more, enough for
// every step to have come due. World count 0 and no preloads show that none of them ran.
TEST_F(LoadingTest, LeavingTheSplashEarlyCancelsItsSteps) {
    kobrisk::DataManager::destroyInstance();
    kb::Director::getInstance()->runWithScene(kobrisk::SplashScene::createScene());
    step(60);
    kb::Director::getInstance()->replaceScene(kb::Scene::create());
    step(240);
    EXPECT_EQ(kobrisk::DataManager::getInstance()->getWorldNum(), 0);
    EXPECT_EQ(audio->count(Kind::PRELOAD_EFFECT), 0u);
}

}  // namespace
}  // namespace kbtest
