// Every scene and dialog at every screen shape, built there and after a resize from 16:9.

#include <functional>

#include "LayoutFixture.h"
#include "ServiceOverlayNode.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "dialogs/EndChapterDialog.h"
#include "dialogs/GameCompleteDialogv2.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/RatingDialog.h"
#include "dialogs/TutorialDialog.h"
#include "loading/LoadingScene.h"
#include "loading/SkeletonPool.h"
#include "loading/SplashScene.h"
#include "map/SimpleMap.h"
#include "menus/IntroScene.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/PageView.h"
#include "render/SpriteFrameCache.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "services/DesktopServices.h"

namespace kbtest {
namespace {

// Adds ways to bring up a scene, a dialog, a level or a selection page, and runs each through
// every shape. The helpers let some frames pass before returning, so a check sees the state after
// them.
class ScreensTest : public LayoutTest {
protected:
    /// Builds the screen fresh at every shape and checks it; then builds it at 16:9 and checks it
    /// after the window has been resized to every other shape (and back).
    void checkEverywhere(const std::string& name, const std::function<void()>& build) {
        for (const ScreenShape& shape : screenShapes()) {
            setScreen(shape);
            build();
            // A failed assertion inside build leaves only the function it is in, so the failure is
            // looked for here before a half-built screen is checked.
            if (HasFatalFailure()) return;
            checkScreen(name);
        }
        // The loop above ended on 21:9, so the resize round has to set its starting shape itself.
        setScreen(screenShapes()[1]);
        build();
        if (HasFatalFailure()) return;
        // Goes to 4:3, 21:9, 19.5:9 and back to 16:9. Nothing is rebuilt in between, so each
        // layout has to recover from the one before, and the last shows whether the starting shape
        // is restored.
        for (const ScreenShape& shape : {screenShapes()[0], screenShapes()[3], screenShapes()[2], screenShapes()[1]}) {
            setScreen(shape);
            // Lets a frame pass between the resize and the check.
            step();
            checkScreen(name + " resized");
        }
    }

    void runScene(kb::Scene* scene, int frames) {
        // Assertions that return can be used only in functions returning void, which is why this
        // helper hands nothing back.
        ASSERT_NE(scene, nullptr);
        kb::Director::getInstance()->runWithScene(scene);
        step(frames);
    }

    /// A plain scene to open a dialog on (the dialog sheets loaded as the game loads them).
    void openDialog(const std::function<kobrisk::BaseDialog*()>& make, int frames) {
        for (const std::string& sheet : kobrisk::LoadingScene::sheetsForWorld(1))
            kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        runScene(kb::Scene::create(), 1);
        // Takes a factory instead of a finished dialog: the sheets must be loaded and the scene
        // running first, and every shape needs a new dialog.
        kobrisk::BaseDialog* dialog = make();
        ASSERT_NE(dialog, nullptr);
        kb::Director::getInstance()->getRunningScene()->addChild(dialog);
        dialog->showDialog(kb::Director::getInstance()->getRunningScene());
        step(frames);
    }

    /// The game scene on level 1, waiting for the first touch.
    kobrisk::GameScene* playLevel() {
        // The score object is shared and outlives each build, so world and level are chosen and
        // the score reset every time.
        kobrisk::LevelScore::getInstance()->setCurrentWorld(1);
        kobrisk::LevelScore::getInstance()->setCurrentLevel(1);
        kobrisk::LevelScore::getInstance()->reset();
        for (const std::string& sheet : kobrisk::LoadingScene::sheetsForWorld(1))
            kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // No loading scene runs here, so the skeleton data is loaded by hand before the game scene
        // is created.
        kobrisk::SkeletonPool::getInstance()->loadDataWithLevelID(1);
        kobrisk::SkeletonPool::getInstance()->loadCommonData();
        runScene(kobrisk::GameScene::createScene(), 2);
        kobrisk::GameScene* layer = kobrisk::GameScene::getRunningGameScene();
        // This function returns a value, so a returning assertion is not possible; a caller that
        // goes on to use the layer checks for null itself.
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    /// The stage selection open on page `page`.
    void openSelection(int page) {
        runScene(kobrisk::LevelLayer::scene(), 1);
        auto* layer = find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene());
        ASSERT_NE(layer, nullptr);
        layer->getPageView()->scrollToPage(page);
        // Gives the scroll time to finish, as the check counts only pieces on the view's current
        // page.
        step(40);
    }
};

TEST_F(ScreensTest, IntroSplashAndMainMenu) {
    checkEverywhere("intro", [&] { runScene(kobrisk::IntroScene::createScene(), 2); });
    checkEverywhere("splash", [&] { runScene(kobrisk::SplashScene::createScene(), 2); });
    checkEverywhere("menu", [&] { runScene(kobrisk::MainScene::createScene(), 2); });
}

TEST_F(ScreensTest, WorldAndStagePages) {
    // The first world half played; the other two locked, one of them with its star count shown.
    setProgress(9, {{1, 3}, {2, 2}, {3, 1}, {4, 3}, {5, 3}, {6, 2}, {7, 1}, {8, 3}});
    // Pages count from 0 while the names count from 1, so page 0 is reported as world 1.
    for (int page = 0; page < 3; ++page)
        checkEverywhere("world " + std::to_string(page + 1), [&] { openSelection(page); });
}

TEST_F(ScreensTest, Loading) {
    checkEverywhere("loading", [&] {
        runScene(kobrisk::LoadingScene::createScene(kobrisk::LoadingScene::LOADING_STAGE_SELECTION, 0, false), 2);
    });
}

TEST_F(ScreensTest, GameSceneAndItsDialogs) {
    // Leaves the whole test when the generated level map is absent. The dialogs that need no level
    // are in a test of their own and still run.
    if (!kb::FileUtils::getInstance().isFileExist("sync_assets/Level1.tmx")) GTEST_SKIP() << "no generated levels";
    checkEverywhere("game", [&] { playLevel(); });
    checkEverywhere("pause", [&] {
        kobrisk::GameScene* layer = playLevel();
        // Leaves just this lambda on failure; checkEverywhere then sees the fatal failure and
        // stops.
        ASSERT_NE(layer, nullptr);
        tap(kb::Vec2(320, 200));  // the first touch starts the level
        step(2);
        layer->pauseGame(nullptr);
        ASSERT_NE(layer->getPauseDialog(), nullptr);
        step(90);
    });
    checkEverywhere("game over", [&] {
        kobrisk::GameScene* layer = playLevel();
        ASSERT_NE(layer, nullptr);
        // Opened straight from the map, so no run has to be played to its end.
        layer->getMap()->showDialogGameOver();
        step(90);
    });
    checkEverywhere("level complete", [&] {
        kobrisk::GameScene* layer = playLevel();
        ASSERT_NE(layer, nullptr);
        layer->getMap()->showDialogComplete();
        step(300);
    });
}

TEST_F(ScreensTest, TutorialRatingAndEndOfChapter) {
    // The last number is how many frames the dialog gets after being shown; the rating dialog is
    // given 80 against 30 for the other two.
    checkEverywhere("tutorial", [&] { openDialog([] { return kobrisk::TutorialDialog::create(1); }, 30); });
    checkEverywhere("rating", [&] { openDialog([] { return kobrisk::RatingDialog::create(); }, 80); });
    checkEverywhere("end of chapter", [&] { openDialog([] { return kobrisk::TheEndDialog::create(); }, 30); });
}

TEST_F(ScreensTest, AchievementsAndLeaderboardOverlays) {
    // Declared outside the builds, which capture it by reference, so one object serves every shape
    // of both overlays.
    kobrisk::desktop::DesktopServices services(writableDir + "/gameservice.json");
    // The last entry is far longer than the rest, to test whether a wide line stays on screen.
    const std::vector<std::string> board = {"1. Sensei Morvath  98200", "2. You  12000", "3. Tavrino  11800",
                                            "4. A player with a very long name indeed who tops it  900"};
    std::vector<std::string> many;
    // Fourteen lines test the height: on the 274-point screen that leaves under 20 points for
    // each.
    for (int i = 1; i <= 14; ++i) many.push_back("Achievement " + std::to_string(i) + ": unlocked");
    for (const auto& [title, lines] : {std::pair{"Leaderboard", board}, std::pair{"Achievements", many}}) {
        // C++17 lambdas cannot capture structured bindings by name, so both are passed in through
        // initialised captures.
        checkEverywhere(std::string("overlay ") + title, [&, title = title, &lines = lines] {
            runScene(kobrisk::MainScene::createScene(), 2);
            // The overlay gets its title and lines before its node is presented over the running
            // menu.
            services.getOverlay().show(title, lines);
            kobrisk::ServiceOverlayNode::present(services);
            step();
        });
    }
}

}  // namespace
}  // namespace kbtest
