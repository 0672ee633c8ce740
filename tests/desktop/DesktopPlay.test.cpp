// The desktop game in a level and its menus, on the generated assets: a gamepad through SDL's
// virtual joystick (no device needed) with hot-plug in the host and the common layout (A jumps,
// B or the left trigger held stops, Start pauses); the focus that walks a dialog's or a menu's
// buttons with the d-pad or the arrows and presses one with A or Enter; bindings from the
// settings; the mouse as the replay recorder sees it; the system sending the game away.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "../menus/MenuFixture.h"
#include "DesktopControls.h"
#include "ReplayRecorder.h"
#include "SimScriptWriter.h"
#include "events/EventDispatcher.h"
#include "host/InputTranslator.h"

#include <fstream>
#include <sstream>
#include "app/GameApplication.h"
#include "app/GameResources.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/TutorialDialog.h"
#include "host/AppHost.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "render/Texture2D.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "ui/Menu.h"
#include "ui/MenuFocus.h"

using kobrisk::SimCommand;

namespace {

/// A virtual game controller with every standard button and axis.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Kobrisk test pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { unplug(); }
    void unplug() {
        if (joystick) SDL_JoystickClose(joystick);
        joystick = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, a, value); }
    bool ok() const { return joystick != nullptr; }

    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

class DesktopPlayTest : public kbtest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        controls.setObserver([this](const SimCommand& c) { commands.push_back(c.kind); });
    }
    void TearDown() override {
        pad.reset();
        if (controller) SDL_GameControllerClose(controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        MenuTest::TearDown();
    }
    void plug() {
        pad = std::make_unique<VirtualPad>();
        ASSERT_TRUE(pad->ok()) << SDL_GetError();
        controller = SDL_GameControllerOpen(pad->index);
        ASSERT_NE(controller, nullptr) << SDL_GetError();
        pump();
    }
    /// SDL's queue into the controls, then one frame.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) controls.handle(e);
        controls.advanceFrame();
        step();
    }
    void press(SDL_GameControllerButton b) {
        pad->button(b, true);
        pump();
        pad->button(b, false);
        pump();
    }
    void key(SDL_Keycode code) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = code;
            controls.handle(e);
        }
        step();
    }
    kobrisk::GameScene* startLevel() {
        kobrisk::LevelScore* score = kobrisk::LevelScore::getInstance();
        score->setCurrentWorld(1);
        score->setCurrentLevel(1);
        score->reset();
        kobrisk::GameResources::loadLevelResources(1, true);
        kb::Director::getInstance()->runWithScene(kobrisk::GameScene::createScene());
        step();
        return kobrisk::GameScene::getRunningGameScene();
    }

    kobrisk::DesktopControls controls;
    std::vector<SimCommand::Kind> commands;
    std::unique_ptr<VirtualPad> pad;
    SDL_GameController* controller = nullptr;
};

}  // namespace

TEST(GamepadHostTest, ControllersPluggedInAndOutWhileRunningAreOpenedAndClosed) {
    kb::Director::getInstance()->reset();
    kb::Director::getInstance()->runWithScene(kb::Scene::create());
    kb::AppHost host;
    kb::AppHostConfig config;
    config.headless = true;
    config.width = 160;
    config.height = 90;
    config.maxFrames = 100;
    ASSERT_TRUE(host.init(config));
    ASSERT_TRUE(host.frame(1.0 / 60));
    EXPECT_EQ(host.getControllerCount(), 0u);
    {
        VirtualPad pad;
        ASSERT_TRUE(pad.ok()) << SDL_GetError();
        ASSERT_TRUE(host.frame(1.0 / 60));
        EXPECT_EQ(host.getControllerCount(), 1u);
        pad.unplug();
        ASSERT_TRUE(host.frame(1.0 / 60));
        EXPECT_EQ(host.getControllerCount(), 0u);
    }
    VirtualPad again;
    ASSERT_TRUE(host.frame(1.0 / 60));
    EXPECT_EQ(host.getControllerCount(), 1u) << "a pad plugged in again is opened again";
    kb::Director::getInstance()->reset();
}

TEST_F(DesktopPlayTest, ALevelPlaysWithTheCommonLayout) {
    kobrisk::GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    plug();
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(scene->getGameState(), 2) << "A is the first touch";
    step(30);

    // B held stops the hero until it is let go; so does the left trigger.
    pad->button(SDL_CONTROLLER_BUTTON_B, true);
    pump();
    step(10);
    EXPECT_EQ(scene->getControlMode(), 0);
    pad->button(SDL_CONTROLLER_BUTTON_B, false);
    pump();
    EXPECT_EQ(scene->getControlMode(), 1);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    pump();
    EXPECT_EQ(scene->getControlMode(), 0);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    pump();
    EXPECT_EQ(scene->getControlMode(), 1);
    press(SDL_CONTROLLER_BUTTON_A);
    // The stick pushed down stomps once per push, as does the d-pad; X throws.
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 32000);
    pump();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 31000);
    pump();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pump();
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_X);

    using K = SimCommand::Kind;
    EXPECT_EQ(commands, (std::vector<K>{K::TAP, K::STOP_PRESS, K::STOP_RELEASE, K::STOP_PRESS, K::STOP_RELEASE, K::TAP,
                                        K::SWIPE_DOWN, K::SWIPE_DOWN, K::THROW}));

    // Start pauses; in the pause dialog the d-pad walks the buttons and A presses the focused one.
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(scene->getGameState(), 3);
    kobrisk::PauseDialog* dialog = scene->getPauseDialog();
    ASSERT_NE(dialog, nullptr);
    step(90);  // the dialog has dropped in
    kb::MenuItem* resume = dialog->getButtonForAction(kobrisk::ACTION_RESUME);
    ASSERT_NE(resume, nullptr);
    const auto items = kb::MenuFocus::focusableItems();
    EXPECT_NE(std::find(items.begin(), items.end(), resume), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), scene->getPauseButton()), items.end())
        << "the dialog keeps the focus to itself";
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_NE(controls.getFocus().getFocusedItem(), nullptr) << "the first move shows the focus";
    for (SDL_GameControllerButton way : {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                         SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
        for (int i = 0; i < 4 && controls.getFocus().getFocusedItem() != resume; ++i) press(way);
    }
    ASSERT_EQ(controls.getFocus().getFocusedItem(), resume) << "every button can be reached";
    press(SDL_CONTROLLER_BUTTON_A);
    step(60);
    EXPECT_EQ(scene->getGameState(), 2) << "A on Resume resumes";

    // Level 1 teaches as it goes: its tutorial picture has no button and closes on a touch
    // anywhere, which Enter stands for.
    ASSERT_GE(stepUntil([&] { return scene->getTutorialDialog() != nullptr; }, 1200), 0);
    step(30);
    EXPECT_TRUE(kb::MenuFocus::focusableItems(scene->getTutorialDialog()).empty());
    key(SDLK_RETURN);
    EXPECT_GE(stepUntil([&] { return !scene->getIsPopUpShown(); }, 120), 0);
}

TEST(DesktopControlsTest, BindingsFromTheSettingsReplaceAnActionsDefaults) {
    kobrisk::DesktopControls controls;
    EXPECT_EQ(controls.describe(kobrisk::DesktopControls::Action::JUMP), "Space,W,Up,pad:a");
    EXPECT_TRUE(controls.applyBindings("jump = K, pad:y ; throw=pad:rightshoulder"));
    EXPECT_EQ(controls.describe(kobrisk::DesktopControls::Action::JUMP), "K,pad:y");
    EXPECT_EQ(controls.describe(kobrisk::DesktopControls::Action::THROW), "pad:rightshoulder");
    // Mistakes are skipped, and an action is never left without a binding.
    EXPECT_FALSE(controls.applyBindings("fly=Q;stop=NoSuchKey;stomp"));
    EXPECT_EQ(controls.describe(kobrisk::DesktopControls::Action::STOP),
              "A,Left,Left Shift,Right Shift,pad:b,pad:lefttrigger+");
    std::vector<SimCommand::Kind> seen;
    controls.setObserver([&](const SimCommand& c) { seen.push_back(c.kind); });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    EXPECT_FALSE(controls.handle(e)) << "Space is no longer bound, and nothing takes the focus";
    e.key.keysym.sym = SDLK_k;
    EXPECT_TRUE(controls.handle(e));
    EXPECT_EQ(seen, std::vector<SimCommand::Kind>{SimCommand::Kind::TAP});
    kb::Director::getInstance()->reset();
}

// The mouse on the way the host hands it to the game: each touch is recorded by what the game
// scene made of it, so that the simulator's commands replay it.
TEST_F(DesktopPlayTest, MouseTouchesAreRecordedAsTheGameSawThem) {
    kobrisk::GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    const std::string folder = writableDir + "/replays";
    kobrisk::ReplayRecorder recorder(folder);
    kb::InputTranslator mouse;
    mouse.setWindowSize(1280, 720);  // two pixels a point, as the director's frame
    mouse.setTouchObserver(
        [&](kb::InputTranslator::TouchPhase p, int id, const kb::Vec2& at) { recorder.observeTouch(p, id, at); });
    kb::EventDispatcher& dispatcher = *kb::Director::getInstance()->getEventDispatcher();
    auto frame = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            step();
            recorder.afterStep();
        }
    };
    auto send = [&](Uint32 type, const kb::Vec2& design) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(design.x * 2), y = static_cast<int>(720 - design.y * 2);
        if (type == SDL_MOUSEMOTION) e.motion.x = x, e.motion.y = y;
        else e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        mouse.handle(e, dispatcher);
    };
    std::string expected;
    /// A click held for `held` frames, let go at `to`; `what` is recorded at its press or its release.
    auto click = [&](const kb::Vec2& at, int held, const std::string& what, bool atRelease = false,
                     kb::Vec2 to = kb::Vec2(-1, -1)) {
        if (!atRelease) expected += std::to_string(recorder.getFrame()) + " " + what + "\n";
        send(SDL_MOUSEBUTTONDOWN, at);
        frame(held);
        if (atRelease) expected += std::to_string(recorder.getFrame()) + " " + what + "\n";
        send(SDL_MOUSEBUTTONUP, to.x < 0 ? at : to);
    };
    auto centre = [](kb::Node* n) {
        const kb::Size s = n->getContentSize();
        return n->convertToWorldSpace(kb::Vec2(s.width / 2, s.height / 2));
    };
    frame();  // the recorder sees the scene on stage: its frame 0
    const kb::Vec2 open(320, 250);
    click(open, 0, "start");
    frame(30);
    click(open, 3, "tap");  // lifted 3 frames later without moving
    frame(20);
    click(open, 6, "swipe-down 6", false, open - kb::Vec2(0, 90));
    frame(40);
    ASSERT_TRUE(scene->getTutorialDialog()) << "level 1 teaches the stomp here";
    click(open, 2, "tap");  // a touch anywhere closes the tutorial's picture
    frame(20);
    ASSERT_FALSE(scene->getIsPopUpShown());
    click(open, 40, "tap", false, open - kb::Vec2(0, 90));  // too slow for a swipe: a jump
    frame(5);
    const int stopFrame = recorder.getFrame();
    click(scene->convertToWorldSpace(scene->getRunButtonPosition()), 12, "stop-press");
    expected += std::to_string(stopFrame + 12) + " stop-release\n";
    frame(3);
    click(scene->convertToWorldSpace(scene->getShootButtonPosition()), 0, "throw");
    frame(3);
    click(centre(scene->getPauseButton()), 2, "pause", true);
    frame(90);
    ASSERT_EQ(scene->getGameState(), 3);
    click(centre(scene->getPauseDialog()->getButtonForAction(kobrisk::ACTION_RESUME)), 1, "dialog RESUME", true);
    frame(30);
    expected += std::to_string(recorder.getFrame()) + " end\n";
    recorder.finish();

    const std::string saved = recorder.getLastSaved();
    ASSERT_FALSE(saved.empty());
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    std::string replayed;
    for (const kobrisk::SimCommand& c : kobrisk::parseSimScript(text.str()).commands)
        replayed += kobrisk::formatSimCommand(c) + "\n";
    EXPECT_EQ(replayed, expected) << text.str();
}

// The main menu by keyboard alone: the arrows reach Play, Enter opens the stages, where the
// focus goes on (the stage buttons).
TEST_F(DesktopPlayTest, TheMainMenuPlaysByKeyboard) {
    kb::Director::getInstance()->runWithScene(kobrisk::MainScene::createScene());
    step();
    kobrisk::MainScene* menu = find<kobrisk::MainScene>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(menu, nullptr);
    kb::MenuItem* play = find<kb::Menu>(menu)->getItemForLocation(kb::Vec2(320, 150));
    ASSERT_NE(play, nullptr);
    key(SDLK_DOWN);
    ASSERT_NE(controls.getFocus().getFocusedItem(), nullptr) << "the first arrow shows the focus";
    for (SDL_Keycode way : {SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN})
        for (int i = 0; i < 5 && controls.getFocus().getFocusedItem() != play; ++i) key(way);
    ASSERT_EQ(controls.getFocus().getFocusedItem(), play) << "Play is reachable by arrows";
    {
        // The focus shows: a light box around Play that was not there before.
        kb::AppHost host;
        kb::AppHostConfig config;
        config.headless = true;
        config.maxFrames = 10;
        ASSERT_TRUE(host.init(config));
        const std::string with = writableDir + "/focus.png", without = writableDir + "/plain.png";
        host.requestScreenshot(with);
        host.frame(0);
        controls.getFocus().clear();
        host.requestScreenshot(without);
        host.frame(0);
        kb::RefPtr<kb::Texture2D> a(kb::Texture2D::createWithImageFile(with)),
            b(kb::Texture2D::createWithImageFile(without));
        ASSERT_TRUE(a && b);
        const kb::Rect box = play->getBoundingBox();
        const kb::Vec2 corner = play->getParent()->convertToWorldSpace(kb::Vec2(box.getMinX() - 4.5f, box.getMidY()));
        const int x = static_cast<int>(corner.x * 2), y = static_cast<int>(720 - corner.y * 2);  // 2 pixels a point
        EXPECT_NE(a->getPixel(x, y), b->getPixel(x, y)) << "left of Play at " << x << "," << y;
        kb::Director::getInstance()->setRenderer(nullptr);
        key(SDLK_DOWN);
        key(SDLK_UP);
        for (int i = 0; i < 5 && controls.getFocus().getFocusedItem() != play; ++i) key(SDLK_DOWN);
    }
    ASSERT_EQ(controls.getFocus().getFocusedItem(), play);
    key(SDLK_RETURN);
    EXPECT_GE(
        stepUntil([] { return find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene()) != nullptr; },
                  120),
        0);
    step(60);
    EXPECT_FALSE(kb::MenuFocus::focusableItems().empty());
    key(SDLK_RIGHT);
    EXPECT_NE(controls.getFocus().getFocusedItem(), nullptr);
}

// What the Android activity's pause and resume become: SDL's application events through the
// host into the application's handlers. A level being played is paused behind its dialog and
// stays paused on the way back; the engine stops while away.
TEST_F(DesktopPlayTest, GoingToTheBackgroundPausesALevelBeingPlayed) {
    kobrisk::GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    kobrisk::GameApplication application;
    kb::AppHost host;
    kb::AppHostConfig config;
    config.headless = true;
    config.width = 160;
    config.height = 90;
    config.maxFrames = 1000;
    ASSERT_TRUE(host.init(config));
    host.setLifecycle(
        {[&] { application.applicationDidEnterBackground(); }, [&] { application.applicationWillResignActive(); },
         [&] { application.applicationWillEnterForeground(); }, [&] { application.applicationDidBecomeActive(); }});
    auto push = [](Uint32 type, Uint8 window = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = window;
        SDL_PushEvent(&e);
    };
    key(SDLK_SPACE);
    for (int i = 0; i < 30; ++i) host.frame(1.0 / 60);
    ASSERT_EQ(scene->getGameState(), 2);

    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_APP_WILLENTERBACKGROUND);
    host.frame(1.0 / 60);
    EXPECT_EQ(scene->getGameState(), 3) << "paused once, though two handlers ran";
    EXPECT_NE(scene->getPauseDialog(), nullptr);
    EXPECT_FALSE(kb::Director::getInstance()->isAnimating());

    push(SDL_APP_DIDENTERFOREGROUND);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    host.frame(1.0 / 60);
    EXPECT_TRUE(kb::Director::getInstance()->isAnimating());
    EXPECT_FALSE(kb::Director::getInstance()->isPaused());
    EXPECT_EQ(scene->getGameState(), 3) << "the player resumes from the dialog";
}

// A stop key held into a dialog and let go there lifts the stop: the dialog's arrows take the
// presses, never the releases.
TEST_F(DesktopPlayTest, AStopKeyLetGoOverADialogLiftsTheStop) {
    kobrisk::GameScene* scene = startLevel();
    ASSERT_NE(scene, nullptr);
    key(SDLK_SPACE);
    step(10);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    controls.handle(e);
    step();
    EXPECT_EQ(scene->getControlMode(), 0);
    key(SDLK_p);
    ASSERT_EQ(scene->getGameState(), 3);
    step(60);
    e.type = SDL_KEYUP;
    EXPECT_TRUE(controls.handle(e));
    controls.advanceFrame();
    EXPECT_FALSE(controls.isStopKeyHeld());
    EXPECT_FALSE(controls.getInput().isStopHeld());
    EXPECT_EQ(commands.back(), SimCommand::Kind::STOP_RELEASE);
}
