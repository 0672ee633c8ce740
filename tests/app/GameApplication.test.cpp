// Launch: the asset resolution rule and the first scene; lifecycle: a level being played pauses
// once, the audio follows the player's switches.

#include <filesystem>

#include "MenuFixture.h"
#include "TestEnvironment.h"
#include "app/GameApplication.h"
#include "app/GameNavigation.h"
#include "app/GameScenes.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "dialogs/PauseDialog.h"
#include "events/EventDispatcher.h"
#include "loading/LoadingScene.h"
#include "loading/SkeletonPool.h"
#include "menus/IntroScene.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/StageSelectorButton.h"
#include "render/SpriteFrameCache.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace kbtest {
namespace {

using kobrisk::GameApplication;
using Kind = kb::AudioCall::Kind;

// One launch: the display it is given and the asset folder it must choose.
struct ResolutionCase {
    float frameWidth;
    int maxTexture;
    float dpi;
    const char* folder;
};

class GameApplicationTest : public MenuTest {};

TEST_F(GameApplicationTest, HighResolutionOnlyAboveAllThreeThresholds) {
    // The first row is just inside on all three values and gives hd. Each of the next three rows
    // has a single value at its limit, 1000 pixels, 1024 texels or 159 dpi, while the other two
    // lie well above, so each condition is shown to refuse hd by itself.
    const ResolutionCase cases[] = {
        {1001, 1025, 160, "hd"}, {1000, 4096, 480, "sd"}, {1920, 1024, 480, "sd"},
        {1920, 4096, 159, "sd"}, {800, 2048, 160, "sd"},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << " px, texture " << c.maxTexture << ", " << c.dpi << " dpi");
        GameApplication app;
        app.setDisplayMetrics({kb::Size(c.frameWidth, c.frameWidth * 9 / 16), c.maxTexture, c.dpi});
        // Hands the root already in use back to the application, so the launch reads the same
        // assets as the rest of the tests.
        app.setAssetRoot(kb::FileUtils::getInstance().getAssetRoot());
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        const bool hd = std::string(c.folder) == "hd";
        EXPECT_FLOAT_EQ(kb::Director::getInstance()->getContentScaleFactor(), hd ? 2.0f : 1.0f);
        const std::vector<std::string> paths = kb::FileUtils::getInstance().getSearchPaths();
        ASSERT_EQ(paths.size(), 3u);
        // The list is ordered: the resolution folder comes before the fonts. The entry at 0 is
        // only counted, not checked.
        EXPECT_EQ(std::filesystem::path(paths[1]).filename(), c.folder);
        EXPECT_EQ(std::filesystem::path(paths[2]).filename(), "font_ttf");
        // The director is a singleton, so the scene and scale of this row would otherwise still be
        // there when the next row launches.
        kb::Director::getInstance()->reset();
    }
}

// Without the application's scene routes a screen opens nothing: one log line, and the running
// scene stays.
TEST_F(GameApplicationTest, AScreenWithoutItsRouteOpensNothingAndSaysSo) {
    kb::Scene* running = kobrisk::IntroScene::createScene();
    kb::Director::getInstance()->runWithScene(running);
    // Empties the routes only after the intro is set to run, so there is a running scene that
    // could wrongly be replaced.
    kobrisk::setSceneFactories({});
    {
        LogCapture log;
        EXPECT_EQ(kobrisk::createMainMenuScene(), nullptr);
        kobrisk::openLoadingScene(kobrisk::LOADING_GAME, 1, true);
        // One frame gives a requested scene change the chance to happen; without it the check
        // below could pass too early.
        kb::Director::getInstance()->mainLoop(1.0f / 60);
        EXPECT_EQ(kb::Director::getInstance()->getRunningScene(), running);
        EXPECT_TRUE(log.contains("no factory for the main menu scene"));
        EXPECT_TRUE(log.contains("no factory for the loading scene"));
    }
    // Puts the routes back, so the same call that returned null above must now build the menu.
    kobrisk::installGameScenes();
    kb::Scene* menu = kobrisk::createMainMenuScene();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(find<kobrisk::MainScene>(menu), nullptr);
}

TEST_F(GameApplicationTest, LaunchPreparesTheDatabaseAndRunsTheIntro) {
    // With any earlier copy gone, the file found after the launch must have been put there by it.
    std::filesystem::remove(writableDir + "/gamedb");
    GameApplication app;
    app.setDisplayMetrics({kb::Size(1280, 720), 2048, 320});
    app.setAssetRoot(kb::FileUtils::getInstance().getAssetRoot());
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(std::filesystem::exists(writableDir + "/gamedb"));
    EXPECT_TRUE(kb::UserDefault::getInstance().getBoolForKey("MESSAGE_FIRST_TIME_PLATFORM_LOGIN_SINCE_LAUNCHED"));
    // The window size is in points: the frame of 1280 by 720 pixels counts as 640 by 360, the
    // space in which the tests give their taps.
    EXPECT_EQ(kb::Director::getInstance()->getWinSize(), kb::Size(640, 360));
    EXPECT_TRUE(GameApplication::isPVRImagesHavePremultipliedAlpha());
    step();
    EXPECT_NE(find<kobrisk::IntroScene>(kb::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(GameApplicationTest, LifecycleWithoutALevelTouchesOnlyTheAudio) {
    GameApplication app;
    // Both switches are on, so going to the background has to pause the music and stop the
    // effects.
    kobrisk::ConfigInfo::getInstance()->setTurnOnMusic(true);
    kobrisk::ConfigInfo::getInstance()->setTurnOnSound(true);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(kb::Director::getInstance()->isPaused());
    EXPECT_FALSE(kb::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio->count(Kind::PAUSE_MUSIC), 1u);
    EXPECT_EQ(audio->count(Kind::STOP_ALL_EFFECTS), 1u);
    app.applicationWillEnterForeground();
    EXPECT_FALSE(kb::Director::getInstance()->isPaused());
    EXPECT_TRUE(kb::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio->count(Kind::RESUME_MUSIC), 1u);
}

TEST_F(GameApplicationTest, AudioFollowsTheSwitches) {
    GameApplication app;
    kobrisk::ConfigInfo* config = kobrisk::ConfigInfo::getInstance();

    // Music off, sound on: the foreground resumes music that was never paused, harmlessly.
    config->setTurnOnMusic(false);
    config->setTurnOnSound(true);
    app.applicationDidEnterBackground();
    EXPECT_EQ(audio->count(Kind::PAUSE_MUSIC), 0u);
    app.applicationWillEnterForeground();
    EXPECT_EQ(audio->count(Kind::RESUME_MUSIC), 1u);
    EXPECT_FALSE(audio->isMusicPaused());
    app.applicationDidBecomeActive();
    // Still 1: with the music switched off, becoming active adds no resume.
    EXPECT_EQ(audio->count(Kind::RESUME_MUSIC), 1u);

    // Music on, sound off: the music comes back only when the application is active again.
    audio->clear();
    config->setTurnOnMusic(true);
    config->setTurnOnSound(false);
    kb::SimpleAudioEngine::getInstance()->playBackgroundMusic("sync_assets/sound/main_menu.mp3", true);
    app.applicationWillResignActive();
    EXPECT_EQ(audio->count(Kind::PAUSE_MUSIC), 1u);
    EXPECT_EQ(audio->count(Kind::STOP_ALL_EFFECTS), 0u);
    app.applicationWillEnterForeground();
    // The same step resumed the music above, when sound was on. With sound off it leaves that to
    // applicationDidBecomeActive.
    EXPECT_EQ(audio->count(Kind::RESUME_MUSIC), 0u);
    app.applicationDidBecomeActive();
    EXPECT_EQ(audio->count(Kind::RESUME_MUSIC), 1u);
}

// Starts level 1 of world 1 directly, without the menus. Sheets and skeletons are loaded before
// the scene is created, so they are in their caches when the level is built.
class GameApplicationLevelTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        if (!kb::FileUtils::getInstance().isFileExist("sync_assets/Level1.tmx")) GTEST_SKIP() << "no generated levels";
        kobrisk::LevelScore::getInstance()->setCurrentWorld(1);
        kobrisk::LevelScore::getInstance()->setCurrentLevel(1);
        for (const std::string& sheet : kobrisk::LoadingScene::sheetsForWorld(1))
            kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        kobrisk::SkeletonPool::getInstance()->loadDataWithLevelID(1);
        kobrisk::SkeletonPool::getInstance()->loadCommonData();
        kb::Director::getInstance()->runWithScene(kobrisk::GameScene::createScene());
        // The running level is looked up after two frames, once the director has taken the scene
        // over.
        step(2);
        layer = kobrisk::GameScene::getRunningGameScene();
        ASSERT_NE(layer, nullptr);
    }
    size_t pauseDialogs() const { return findAll<kobrisk::PauseDialog>(layer).size(); }
    kobrisk::GameScene* layer = nullptr;
};

TEST_F(GameApplicationLevelTest, BackgroundBeforeTheFirstTouchOpensNoPauseDialog) {
    GameApplication app;
    // Makes sure the level really is waiting; otherwise the test would say nothing about the time
    // before the first touch.
    ASSERT_EQ(layer->getGameState(), kobrisk::GameScene::kStateWaiting);
    app.applicationWillResignActive();
    app.applicationDidEnterBackground();
    EXPECT_EQ(layer->getGameState(), kobrisk::GameScene::kStateWaiting);
    EXPECT_EQ(pauseDialogs(), 0u);
}

TEST_F(GameApplicationLevelTest, FocusLossAndBackgroundPauseAPlayingLevelOnce) {
    GameApplication app;
    // The first touch starts the level; the point is the middle of the 640 by 360 window.
    tap(kb::Vec2(320, 180));
    ASSERT_EQ(layer->getGameState(), kobrisk::GameScene::kStatePlaying);
    // Leaving the application sends both calls, and each could pause. The second must find the
    // level already paused and add no dialog.
    app.applicationWillResignActive();
    app.applicationDidEnterBackground();
    EXPECT_EQ(layer->getGameState(), kobrisk::GameScene::kStatePaused);
    EXPECT_EQ(pauseDialogs(), 1u);
    // Coming back leaves the level paused under its dialog.
    app.applicationWillEnterForeground();
    app.applicationDidBecomeActive();
    // A few frames pass first, so a resume that came late would still be caught.
    step(5);
    EXPECT_EQ(layer->getGameState(), kobrisk::GameScene::kStatePaused);
    EXPECT_EQ(pauseDialogs(), 1u);
}

TEST_F(GameApplicationLevelTest, FromLaunchToTheFirstLevelAndBack) {
    // Drops the level that SetUp started, since this test goes through the launch itself.
    kb::Director::getInstance()->reset();
    GameApplication app;
    app.setDisplayMetrics({kb::Size(1280, 720), 2048, 160});
    app.setAssetRoot(kb::FileUtils::getInstance().getAssetRoot());
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Steps until the menu is shown, with 400 as the limit; a negative result means that it never
    // appeared.
    ASSERT_GE(stepUntil(isShown<kobrisk::MainScene>, 400), 0);
    tap(kb::Vec2(320, 150));  // Play
    ASSERT_GE(stepUntil(isShown<kobrisk::LevelLayer>, 60), 0);
    step(30);
    auto* one = find<kobrisk::StageSelectorButton>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(one, nullptr);
    // The button's position is relative to its parent, while tap takes window coordinates, so it
    // is converted first.
    tap(one->getParent()->convertToWorldSpace(one->getPosition()));
    ASSERT_NE(find<kobrisk::LoadingScene>(kb::Director::getInstance()->getRunningScene()), nullptr);
    ASSERT_GE(stepUntil([] { return kobrisk::GameScene::getRunningGameScene() != nullptr; }, 120), 0);
    // Home from the level goes through the loading scene back to the selection.
    kobrisk::GameScene::getRunningGameScene()->onReturnMenuClick();
    ASSERT_GE(stepUntil(isShown<kobrisk::LevelLayer>, 120), 0);
}

}  // namespace
}  // namespace kbtest
