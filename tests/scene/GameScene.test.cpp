// The game scene's controls: the first touch, the stop and throw buttons, jumps and swipes, the
// Back key and pause, on a flat fixture level.
#include <chipmunk.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneFixture.h"
#include "TestEnvironment.h"
#include "core/Director.h"
#include "dialogs/PauseDialog.h"
#include "events/EventDispatcher.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

kb::EventDispatcher& dispatcher() { return *kb::Director::getInstance()->getEventDispatcher(); }

// Gives null when there is no scene or no map, so a test can assert on the hero without checking
// each step.
Player* hero(GameScene* scene) { return scene && scene->getMap() ? scene->getMap()->getPlayer() : nullptr; }

float heroVx(GameScene* scene) {
    // Reads 0 when the scene, the hero or its body is absent, so a zero alone does not tell a
    // standing hero from a missing one.
    Player* p = hero(scene);
    kb::PhysicsBody* body = p ? p->getPhysicsBody() : nullptr;
    return body ? body->getVelocity().x : 0;
}

bool showsFrame(kb::Sprite* sprite, const char* name) {
    // The frame is looked up by name at the time of the call, so its sheet must be loaded by then.
    return sprite && sprite->isFrameDisplayed(kb::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// A level file that cannot be read leaves no black screen without controls: a line, a toast and
// back to the stage selection of its world.
TEST_F(SceneTest, ALevelThatCannotLoadGoesBackToTheStages) {
    kbtest::LogCapture log;
    // Set before the level starts, because the route back carries this world as its value.
    kobrisk::LevelScore::getInstance()->setCurrentWorld(2);
    startLevel("no-such-level.tmx", 17);
    EXPECT_EQ(game(), nullptr);
    EXPECT_TRUE(log.contains("level 17 could not be loaded; back to the stage selection"));
    step(2);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].type, kobrisk::LOADING_STAGE_SELECTION);
    EXPECT_EQ(routes[0].value, 2);
}

TEST_F(SceneTest, NothingMovesBeforeTheFirstTouchWhichOnlyStartsPlay) {
    GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(hero(scene), nullptr);
    EXPECT_FALSE(GameObject::physicBodyCreatable);
    const kb::Vec2 start = hero(scene)->getPosition();
    // A whole second passes at 60 steps a second, long enough for a hero that moves by mistake to
    // leave its start.
    step(60);
    EXPECT_EQ(scene->getGameState(), GameScene::kStateWaiting);
    EXPECT_FALSE(scene->isFrameStepScheduled());
    EXPECT_EQ(hero(scene)->getPosition(), start);
    EXPECT_NE(scene->getTouchToStartSprite(), nullptr);

    input.tap();
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    EXPECT_TRUE(GameObject::physicBodyCreatable);
    EXPECT_TRUE(scene->isFrameStepScheduled());
    EXPECT_EQ(scene->getTouchToStartSprite(), nullptr);
    // The status is read straight after the tap, before a step could let a wrongly started jump
    // end.
    EXPECT_NE(hero(scene)->getPlayerStatus(), STATUS_IN_AIR) << "the first touch must not jump";
    step(60);
    EXPECT_GT(hero(scene)->getPositionX(), start.x + 100);
}

TEST_F(SceneTest, HoldingStopStandsAndASecondFingerDoesNotReleaseIt) {
    GameScene* scene = startLevel();
    startPlaying();
    input.stopPress(scene);
    // Control mode 0 means the hero is held standing, 1 that it runs.
    EXPECT_EQ(scene->getControlMode(), 0);
    EXPECT_TRUE(showsFrame(scene->getRunButton(), "_btn_run_active.png"));
    step(30);
    // Taken after 30 steps, when the hero has come to rest, so the braking distance does not count
    // as movement later.
    const float stoppedX = hero(scene)->getPositionX();
    EXPECT_NEAR(heroVx(scene), 0, 1);

    // A tap elsewhere goes to the jump (which only works from a wall while standing).
    input.tap();
    step(20);
    EXPECT_EQ(scene->getControlMode(), 0);
    EXPECT_NEAR(hero(scene)->getPositionX(), stoppedX, 2);
    EXPECT_NE(hero(scene)->getPlayerStatus(), STATUS_IN_AIR);

    input.stopRelease(scene);
    EXPECT_EQ(scene->getControlMode(), 1);
    EXPECT_TRUE(showsFrame(scene->getRunButton(), "_btn_run.png"));
    step(30);
    EXPECT_GT(hero(scene)->getPositionX(), stoppedX + 30);
}

TEST_F(SceneTest, OneKunaiPerThrowTouchAndThrowingDoesNotJump) {
    GameScene* scene = startLevel();
    startPlaying();
    LevelScore* score = LevelScore::getInstance();
    const int kunai = score->getNumberKunai();
    // The test throws two, and more than two must be there so that the stock does not run out.
    ASSERT_GT(kunai, 2);
    input.throwPress(scene);
    EXPECT_TRUE(showsFrame(scene->getShootButton(), "_btn_shoot_active.png"));
    step(20);  // holding does not throw again
    EXPECT_EQ(score->getNumberKunai(), kunai - 1);
    EXPECT_EQ(hero(scene)->getPlayerStatus(), STATUS_RUNNING);
    input.throwRelease(scene);
    EXPECT_TRUE(showsFrame(scene->getShootButton(), "_btn_shoot.png"));
    input.throwKunai(scene);
    // The second throw follows the release without a step between, so letting go is enough to
    // allow the next one.
    EXPECT_EQ(score->getNumberKunai(), kunai - 2);
    step();
    EXPECT_EQ(hero(scene)->getPlayerStatus(), STATUS_RUNNING);
}

TEST_F(SceneTest, ATouchElsewhereJumps) {
    GameScene* scene = startLevel();
    startPlaying();
    ASSERT_EQ(hero(scene)->getPlayerStatus(), STATUS_RUNNING);
    // The jump shows in the status at once; no step is needed.
    input.tap();
    EXPECT_EQ(hero(scene)->getPlayerStatus(), STATUS_IN_AIR);
}

struct SwipeCase {
    const char* name;
    // The cases place the required length between 50 points, which is too short, and 80, which is
    // enough.
    float dy;    // end minus start, points (negative: down)
    // At 60 steps a second 30 frames are 500 ms, which still counts as fast, while 32 frames,
    // about 533 ms, are too slow.
    int frames;  // between down and up
    bool stomps;
};

class SwipeTest : public SceneTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeTest, OnlyAFastLongDownwardSwipeStomps) {
    const SwipeCase& c = GetParam();
    startLevel();
    startPlaying();
    kbtest::LogCapture log;
    const kb::Vec2 start(320, 250);
    // Began and ended carry the same touch id, which makes them one finger. No move is sent
    // between them, so the swipe has to be judged from its two ends and the time that passed.
    dispatcher().touchesBegan({{7, start}});
    step(c.frames);
    dispatcher().touchesEnded({{7, start + kb::Vec2(0, c.dy)}});
    // The stomp is recognised by its log line; changing that text in the scene breaks the cases
    // that expect a stomp.
    EXPECT_EQ(log.contains("GameScene::onDidSwipeDown"), c.stomps);
}

// The last argument names each test after its case. The framework allows only letters, digits and
// underscores there, hence a name such as at500ms.
INSTANTIATE_TEST_SUITE_P(Swipes, SwipeTest,
                         ::testing::Values(SwipeCase{"fast", -80, 4, true}, SwipeCase{"at500ms", -80, 30, true},
                                           SwipeCase{"slow", -80, 32, false}, SwipeCase{"short", -50, 4, false},
                                           SwipeCase{"upward", 80, 4, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SceneTest, BackPausesAndResumes) {
    GameScene* scene = startLevel();
    input.back();  // before the first touch: nothing
    EXPECT_EQ(scene->getGameState(), GameScene::kStateWaiting);
    EXPECT_EQ(scene->getPauseDialog(), nullptr);
    startPlaying();
    input.back();
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePaused);
    EXPECT_TRUE(scene->getIsPopUpShown());
    ASSERT_NE(scene->getPauseDialog(), nullptr);
    EXPECT_EQ(dialog(), "PauseDialog");
    const float x = hero(scene)->getPositionX();
    step(30);
    // Exact equality is meant: a paused hero must not drift even by a rounding error.
    EXPECT_EQ(hero(scene)->getPositionX(), x) << "nothing moves while paused";
    // The same key closes the dialog and resumes, without any step in between.
    input.back();
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    EXPECT_FALSE(scene->getIsPopUpShown());
    EXPECT_EQ(scene->getPauseDialog(), nullptr);
    step(10);
    EXPECT_GT(hero(scene)->getPositionX(), x);
}

TEST_F(SceneTest, PauseButtonAndResumeButtonOfTheDialog) {
    GameScene* scene = startLevel();
    startPlaying();
    ASSERT_TRUE(input.pause(scene));
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePaused);
    ASSERT_TRUE(input.pause(scene));  // a second request while paused is swallowed by the dialog
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePaused);
    step(80);  // the dialog has dropped in
    // Returns whether the button could be pressed; the steps before it give the dialog time to
    // arrive.
    ASSERT_TRUE(input.pressDialogButton(scene, ACTION_RESUME));
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    EXPECT_EQ(scene->getPauseDialog(), nullptr);
}

TEST_F(SceneTest, AfterAPauseTheStopButtonFollowsTheFingerHeldNow) {
    GameScene* scene = startLevel();
    startPlaying();
    // Held through the pause: still held, and lifting it runs again.
    input.stopPress(scene);
    step(5);
    // Pauses and resumes at once with the finger still down, so the scene must take up the held
    // button again instead of resetting it.
    input.back();
    input.back();
    ASSERT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    EXPECT_EQ(scene->getControlMode(), 0);
    EXPECT_TRUE(showsFrame(scene->getRunButton(), "_btn_run_active.png"));
    step(30);
    EXPECT_NEAR(heroVx(scene), 0, 1);
    input.stopRelease(scene);
    EXPECT_EQ(scene->getControlMode(), 1);
    step(30);
    EXPECT_GT(heroVx(scene), 100);

    // Lifted during the pause: the hero runs on after the resume.
    input.stopPress(scene);
    step(5);
    input.back();
    // The release arrives while the game is paused. If it were lost, the hero would stand after
    // the resume with no finger on the button.
    input.stopRelease(scene);
    input.back();
    EXPECT_EQ(scene->getControlMode(), 1);
    EXPECT_TRUE(showsFrame(scene->getRunButton(), "_btn_run.png"));
    step(30);
    EXPECT_GT(heroVx(scene), 100);

    // Pressed during the pause (the dialog took the touch): it holds the hero after the resume.
    input.back();
    // The reverse case: the press comes during the pause and must count as soon as play goes on.
    input.stopPress(scene);
    input.back();
    EXPECT_EQ(scene->getControlMode(), 0);
    step(30);
    EXPECT_NEAR(heroVx(scene), 0, 1);
    input.stopRelease(scene);
    EXPECT_EQ(scene->getControlMode(), 1);
}

TEST_F(SceneTest, PauseRetryAndHomeLeaveTheLevel) {
    GameScene* scene = startLevel();
    startPlaying();
    input.back();
    step(80);
    ASSERT_TRUE(input.pressDialogButton(scene, ACTION_HOME));
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].type, LOADING_STAGE_SELECTION);
    EXPECT_TRUE(routes[0].clear);
    // The scene that is being left must stop its frame step, or the level would run on behind the
    // change of scene.
    EXPECT_FALSE(scene->isFrameStepScheduled());

    GameScene* second = startLevel();
    startPlaying();
    input.back();
    step(80);
    ASSERT_TRUE(input.pressDialogButton(second, ACTION_RETRY));
    // The retry needs a step before the new scene is in place, so the current scene is fetched
    // only after it.
    step();
    GameScene* third = game();
    ASSERT_NE(third, nullptr);
    // The second scene may be gone by now; its pointer is compared but not followed.
    EXPECT_NE(third, second);
    EXPECT_EQ(third->getGameState(), GameScene::kStateWaiting);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
}

TEST_F(SceneTest, ATutorialSignSuspendsPlayUntilItsDialogCloses) {
    GameScene* scene = startLevel("tutorial.tmx");
    startPlaying(1);
    // stepUntil gives the number of steps it took, so a result below the limit means that the
    // condition was met in time.
    ASSERT_LT(stepUntil([&] { return dialog() == "TutorialDialog"; }, 300), 300);
    EXPECT_TRUE(scene->getIsPopUpShown());
    EXPECT_FALSE(scene->isFrameStepScheduled());
    // A tutorial stops play by taking away the frame step and leaves the state at playing, unlike
    // a pause. Code that tests only the state would miss it.
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    const float x = hero(scene)->getPositionX();
    input.back();  // Back does not pause under a tutorial
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    // 200 steps are about 3.3 s, so the dialog must still be open. The wait below allows fewer
    // than 200 more, and the 300 steps that make 5 s fall inside that range.
    step(200);
    EXPECT_EQ(hero(scene)->getPositionX(), x);
    // It closes by itself 5 s after it opened, then play goes on.
    ASSERT_LT(stepUntil([&] { return !scene->getIsPopUpShown(); }, 200), 200);
    EXPECT_EQ(scene->getTutorialDialog(), nullptr);
    EXPECT_TRUE(scene->isFrameStepScheduled());
    step(10);
    EXPECT_GT(hero(scene)->getPositionX(), x);
}

// The box around the screen that removes what leaves it (and tells the hero has fallen behind)
// is the screen's own size plus its margins, also after the window is resized in mid-level.
TEST_F(SceneTest, TheOffScreenBoxFollowsAResizedWindow) {
    GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    startPlaying(10);
    kb::Director* director = kb::Director::getInstance();
    const kb::Size frame = director->getFrameSize();
    // The destructor restores the size even when a fatal assertion leaves the test early.
    struct FrameBack {  // the suite's later tests get the screen they started with, pass or fail
        kb::Director* director;
        kb::Size frame;
        ~FrameBack() { director->setFrameSize(frame); }
    } frameBack{director, frame};
    struct Box {
        kb::Vec2 centre;
        kb::Rect edges;  // around the body's origin
        bool inWorld;
    };
    auto box = [&] {
        kb::PhysicsBody* body = scene->getBorder() ? scene->getBorder()->getPhysicsBody() : nullptr;
        Box b{{}, {}, false};
        // Without a body the box reports that it is not in the world, so the assertion on inWorld
        // fails instead of a null pointer being followed.
        if (!body) return b;
        // The limits start inverted, so the first segment end replaces all four of them.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // The border is made of segments; the smallest and largest coordinates of their ends give
        // the rectangle, relative to the body, whose position is reported separately.
        for (const auto& shape : body->getShapes())
            for (cpVect p : {cpSegmentShapeGetA(shape->getCpShape()), cpSegmentShapeGetB(shape->getCpShape())}) {
                x0 = std::min(x0, float(p.x)), y0 = std::min(y0, float(p.y));
                x1 = std::max(x1, float(p.x)), y1 = std::max(y1, float(p.y));
            }
        return Box{body->getPosition(), kb::Rect(x0, y0, x1 - x0, y1 - y0), body->isInWorld()};
    };
    const kb::Size before = director->getVisibleSize();
    Box b = box();
    ASSERT_TRUE(b.inWorld);
    EXPECT_EQ(b.centre, kb::Vec2(before.width * 0.5f, before.height * 0.5f));
    // The margins add 320 to the width and 192 to the height, whatever the screen's size. With the
    // edges centred, as checked after the resize, that is 160 points on the left and on the right.
    EXPECT_EQ(b.edges.size, kb::Size(before.width + 320, before.height + 192));

    director->setFrameSize(kb::Size(frame.width * 1.5f, frame.height));
    const kb::Size after = director->getVisibleSize();
    // If the visible size had stayed the same, the checks below would pass without the box having
    // followed anything.
    ASSERT_NE(after, before);
    step(2);
    b = box();
    EXPECT_TRUE(b.inWorld);
    EXPECT_EQ(b.centre, kb::Vec2(after.width * 0.5f, after.height * 0.5f));
    EXPECT_EQ(b.edges.size, kb::Size(after.width + 320, after.height + 192));
    EXPECT_EQ(b.edges.getMidX(), 0);
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying) << "the hero is still on the screen";
}

}  // namespace
