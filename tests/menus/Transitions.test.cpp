// The numbered transitions: which kinds exist, when the new scene takes over, and the scenes'
// enter and exit calls around a transition.

#include "MenuFixture.h"
#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/SDLRenderer.h"

namespace kbtest {
namespace {

using kobrisk::TransitionScene;
using kobrisk::TransitionsManager;

/// Counts its enter and exit calls and the frames its update ran.
class ProbeScene : public kb::Scene {
public:
    // The scene comes back autoreleased. A test that reads its counters after the director has let
    // go of it must hold it in a RefPtr.
    static ProbeScene* create() { return kb::createAutoreleased<ProbeScene>(); }
    void onEnter() override {
        kb::Scene::onEnter();
        ++enters;
        // Scheduled on entering, so the update count tells whether the scene is running and not
        // merely created.
        scheduleUpdate();
    }
    void onEnterTransitionDidFinish() override {
        kb::Scene::onEnterTransitionDidFinish();
        ++enterFinished;
    }
    void onExit() override {
        kb::Scene::onExit();
        ++exits;
    }
    // Counted apart from onExit because a scene covered by a pushed one exits without being
    // cleaned up.
    void cleanup() override {
        kb::Scene::cleanup();
        ++cleanups;
    }
    void update(float) override { ++updates; }
    int enters = 0, enterFinished = 0, exits = 0, cleanups = 0, updates = 0;
};

class TransitionsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        first = ProbeScene::create();
        kb::Director::getInstance()->runWithScene(first.get());
        step();
    }
    // Holds the scene past its removal from the director, so its exit and cleanup counts can still
    // be read.
    kb::RefPtr<ProbeScene> first;
};

TEST_F(TransitionsTest, EveryKindFrom0To40AndNoOther) {
    TransitionsManager* manager = TransitionsManager::sharedManager();
    for (int kind = 0; kind <= 40; ++kind) {
        TransitionScene* transition = manager->createTransition(kind, 0.5f, kb::Scene::create());
        ASSERT_NE(transition, nullptr) << kind;
        EXPECT_EQ(transition->getKind(), kind);
        EXPECT_TRUE(transition->isTransition());
    }
    // The values just outside both ends of the range 0 to 40.
    for (int kind : {-1, 41}) {
        EXPECT_EQ(manager->createTransition(kind, 0.5f, kb::Scene::create()), nullptr) << kind;
        // transitionScene leaves the running scene in place, and the depth test is left off.
        manager->transitionScene(kind, 0.5f, kb::Scene::create());
        // An empty next scene shows that nothing was queued; the frame run after the loop confirms
        // that the first scene stays.
        EXPECT_EQ(kb::Director::getInstance()->getNextScene(), nullptr);
        EXPECT_FALSE(TransitionsManager::isDepthTestEnabled());
    }
    step();
    EXPECT_EQ(kb::Director::getInstance()->getRunningScene(), first.get());
}

TEST_F(TransitionsTest, PageTurnsSwitchTheDepthTestOnUntilTheNextTransition) {
    TransitionsManager* manager = TransitionsManager::sharedManager();
    for (int kind : {8, 9}) {
        // Creating the transition is enough to set the flag; it does not have to run. Kind 7 then
        // clears it, so the second pass starts from off again.
        manager->createTransition(kind, 1, kb::Scene::create());
        EXPECT_TRUE(TransitionsManager::isDepthTestEnabled()) << kind;
        manager->createTransition(7, 1, kb::Scene::create());
        EXPECT_FALSE(TransitionsManager::isDepthTestEnabled()) << kind;
    }
}

TEST_F(TransitionsTest, FadesThroughBlackAndWhiteDifferOnlyInColour) {
    TransitionScene* black = TransitionScene::create(kobrisk::TRANSITION_FADE_BLACK, 1, kb::Scene::create());
    TransitionScene* white = TransitionScene::create(kobrisk::TRANSITION_FADE_WHITE, 1, kb::Scene::create());
    EXPECT_EQ(black->getFadeColor(), kb::Color3B::BLACK);
    EXPECT_EQ(white->getFadeColor(), kb::Color3B::WHITE);
    EXPECT_EQ(black->getDuration(), white->getDuration());
}

TEST_F(TransitionsTest, TheNewSceneRunsOnTheFrameTheDurationEnds) {
    for (float duration : {0.5f, 1.0f}) {
        SCOPED_TRACE(duration);
        // In the second round the scene to leave is the one the first round brought in, so it is
        // read from the director instead of using the fixture's first scene.
        kb::RefPtr<ProbeScene> from = dynamic_cast<ProbeScene*>(kb::Director::getInstance()->getRunningScene());
        kb::RefPtr<ProbeScene> next = ProbeScene::create();
        TransitionsManager::sharedManager()->transitionScene(kobrisk::TRANSITION_FADE_BLACK, duration, next.get());
        step();  // the transition takes over at the end of this frame
        ASSERT_NE(dynamic_cast<TransitionScene*>(kb::Director::getInstance()->getRunningScene()), nullptr);
        // The new scene is entered at once and runs during the fade; the old one is not left yet.
        EXPECT_EQ(next->enters, 1);
        EXPECT_EQ(from->exits, 0);
        const int frames = stepUntil([&] { return kb::Director::getInstance()->getRunningScene() == next.get(); });
        // Adding a half rounds to the nearest whole frame: 0.5 s gives 30 and 1 s gives 60. The
        // frame that installed the transition was run before the count began.
        EXPECT_EQ(frames, static_cast<int>(duration * 60 + 0.5f));
        // Still one: the scene was entered when the transition began and must not be entered again
        // when it takes over. What the end adds is the single enterFinished call.
        EXPECT_EQ(next->enters, 1);
        EXPECT_EQ(next->enterFinished, 1);
        EXPECT_EQ(from->exits, 1);
        EXPECT_EQ(from->cleanups, 1);
        EXPECT_EQ(next->cleanups, 0);
        EXPECT_GT(next->updates, 0);
    }
}

TEST_F(TransitionsTest, NeitherSceneTakesInputDuringTheTransition) {
    int oldKeys = 0, newKeys = 0, oldTouches = 0;
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    auto keys = [](int& count) {
        kb::EventListenerKeyboard* l = kb::EventListenerKeyboard::create();
        // Capturing the reference parameter binds to the caller's integer, so one helper can make
        // listeners for two separate counters.
        l->onKeyReleased = [&count](kb::EventKeyboard::KeyCode, kb::Event*) { ++count; };
        return l;
    };
    events->addEventListenerWithSceneGraphPriority(keys(oldKeys), first.get());
    kb::EventListenerTouchOneByOne* touches = kb::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true in one expression, so the listener would claim the touch
    // if it were offered.
    touches->onTouchBegan = [&](kb::Touch*, kb::Event*) { return ++oldTouches > 0; };
    events->addEventListenerWithSceneGraphPriority(touches, first.get());
    kb::RefPtr<ProbeScene> next = ProbeScene::create();
    // The new scene gets its listener before it is entered, so a key reaching it early would be
    // counted.
    events->addEventListenerWithSceneGraphPriority(keys(newKeys), next.get());

    TransitionsManager::sharedManager()->transitionScene(kobrisk::TRANSITION_FADE_BLACK, 0.5f, next.get());
    // Five frames into a fade of 30, so both scenes are on stage when the key and the touch
    // arrive.
    step(5);
    pressBack();
    events->touchesBegan({{1, {10, 10}}});
    events->touchesEnded({{1, {10, 10}}});
    EXPECT_EQ(oldKeys, 0);
    EXPECT_EQ(newKeys, 0);
    EXPECT_EQ(oldTouches, 0);
    step(30);
    pressBack();
    // This is the counter-check: the same listener works once the transition is over, so the zeros
    // above come from blocked input and not from a dead listener.
    EXPECT_EQ(newKeys, 1);
}

TEST_F(TransitionsTest, ATransitionStartedDuringAnotherWins) {
    kb::RefPtr<ProbeScene> second = ProbeScene::create();
    kb::RefPtr<ProbeScene> third = ProbeScene::create();
    TransitionsManager::sharedManager()->transitionScene(kobrisk::TRANSITION_FADE_BLACK, 0.5f, second.get());
    step(10);
    // Started 10 frames into a fade of 30, so the second scene is entered but has not taken over
    // yet.
    TransitionsManager::sharedManager()->transitionScene(kobrisk::TRANSITION_FADE_BLACK, 1.0f, third.get());
    // The second transition needs one frame to take over and 60 to run, so 80 leave some to spare.
    step(80);
    EXPECT_EQ(kb::Director::getInstance()->getRunningScene(), third.get());
    EXPECT_EQ(third->enters, 1);
    EXPECT_FALSE(second->isRunning());
    // The second scene never became the running one, yet it was entered and must be cleaned up
    // once, just like the first.
    EXPECT_EQ(second->cleanups, 1);
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(first->cleanups, 1);
}

TEST_F(TransitionsTest, APushedTransitionKeepsTheOldSceneForTheWayBack) {
    kb::RefPtr<ProbeScene> next = ProbeScene::create();
    ASSERT_NE(
        TransitionsManager::sharedManager()->transitionPushScene(kobrisk::TRANSITION_SLIDE_IN_R, 0.2f, next.get()),
        nullptr);
    // The slide lasts 0.2 s, about 12 frames, well within the default limit of stepUntil.
    stepUntil([&] { return kb::Director::getInstance()->getRunningScene() == next.get(); });
    EXPECT_EQ(kb::Director::getInstance()->getSceneStackSize(), 2u);
    EXPECT_EQ(first->exits, 1);
    // The pushed scene's predecessor exits but keeps its state, since cleanup would strip what it
    // needs on return. A replaced scene gets one cleanup instead.
    EXPECT_EQ(first->cleanups, 0);
    kb::Director::getInstance()->popScene();
    step();
    EXPECT_EQ(kb::Director::getInstance()->getRunningScene(), first.get());
    // The second entry is the return after the pop; the first was in SetUp.
    EXPECT_EQ(first->enters, 2);
}

TEST_F(TransitionsTest, ATransitionReplacedMidwayLeavesBothItsScenes) {
    kb::RefPtr<ProbeScene> next = ProbeScene::create();
    TransitionsManager::sharedManager()->transitionScene(kobrisk::TRANSITION_CROSS_FADE, 1, next.get());
    step(10);
    kb::RefPtr<ProbeScene> other = ProbeScene::create();
    // The director is called directly, so no second transition takes charge of the two scenes. The
    // interrupted one has to leave both itself.
    kb::Director::getInstance()->replaceScene(other.get());
    step();
    EXPECT_EQ(kb::Director::getInstance()->getRunningScene(), other.get());
    // A further frame makes sure the replacement is not entered a second time.
    step();
    EXPECT_EQ(other->enters, 1);
    EXPECT_TRUE(other->isRunning());
    EXPECT_EQ(first->exits, 1);
    // The incoming scene was already entered when the fade began, so it needs its own exit and
    // cleanup although it never took over.
    EXPECT_EQ(next->exits, 1);
    EXPECT_EQ(next->cleanups, 1);
    EXPECT_FALSE(next->isRunning());
}

}  // namespace
}  // namespace kbtest

namespace kbtest {
namespace {

class TransitionDrawingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        renderer = kb::SDLRenderer::createOffscreen(1280, 720);
        ASSERT_TRUE(renderer);
        // Set after the base SetUp, which resets the director and leaves it without a renderer.
        kb::Director::getInstance()->setRenderer(renderer.get());
    }
    void TearDown() override {
        // The director holds a plain pointer to the renderer, so it is cleared while the renderer
        // still exists; the fixture destroys it later.
        kb::Director::getInstance()->setRenderer(nullptr);
        MenuTest::TearDown();
    }
    static kb::Scene* filled(const kb::Color4B& colour) {
        kb::Scene* scene = kb::Scene::create();
        // In points, this layer covers the whole 1280 by 720 pixel screen, so the centre pixel
        // shows the scene's colour.
        scene->addChild(kb::LayerColor::create(colour, 640, 360));
        return scene;
    }
    /// Runs a frame and reads the centre pixel.
    kb::Color4B frame() {
        // The target is cleared to opaque black first, so a scene that draws nothing reads as
        // black and not as the previous frame.
        renderer->beginFrame(kb::Color4B(0, 0, 0, 255));
        kb::Director::getInstance()->mainLoop(1.0f / 60);
        return renderer->readPixels().at(640, 360);
    }
    std::unique_ptr<kb::SDLRenderer> renderer;
};

TEST_F(TransitionDrawingTest, FadesPassThroughTheirColourHalfway) {
    const std::pair<int, kb::Color4B> cases[] = {{kobrisk::TRANSITION_FADE_BLACK, {0, 0, 0, 255}},
                                                 {kobrisk::TRANSITION_FADE_WHITE, {255, 255, 255, 255}}};
    for (auto [kind, colour] : cases) {
        SCOPED_TRACE(kind);
        kb::Director::getInstance()->runWithScene(filled({255, 0, 0, 255}));
        EXPECT_TRUE(colorNear(frame(), {255, 0, 0, 255}));
        TransitionsManager::sharedManager()->transitionScene(kind, 1, filled({0, 0, 255, 255}));
        frame();
        // The frame above installs the transition. These 29 and the one measured next make 30,
        // which is 0.5 s and half of the 1 s fade.
        for (int i = 1; i < 30; ++i) frame();
        EXPECT_TRUE(colorNear(frame(), colour, 12));
        // With the frame read below, 62 frames have run since the transition was installed, past
        // the 60 it lasts.
        for (int i = 0; i < 31; ++i) frame();
        EXPECT_TRUE(colorNear(frame(), {0, 0, 255, 255}));
        // The next case begins with runWithScene, so the director is emptied first.
        kb::Director::getInstance()->reset();
    }
}

TEST_F(TransitionDrawingTest, EveryKindDrawsAndEndsOnTheNewScene) {
    kb::Director::getInstance()->runWithScene(filled({255, 0, 0, 255}));
    frame();
    for (int kind = 0; kind <= 40; ++kind) {
        SCOPED_TRACE(kind);
        // Alternating blue and green gives neighbouring kinds different colours, so a transition
        // that stayed on its old scene would be caught. The first, blue, follows the red opening
        // scene.
        const kb::Color4B colour = kind % 2 ? kb::Color4B(0, 255, 0, 255) : kb::Color4B(0, 0, 255, 255);
        TransitionsManager::sharedManager()->transitionScene(kind, 0.25f, filled(colour));
        // One frame installs the transition and 15 cover its 0.25 s, so the frame read after these
        // 17 belongs to the new scene. That scene is then the starting point for the next kind.
        for (int i = 0; i < 17; ++i) frame();
        EXPECT_TRUE(colorNear(frame(), colour));
        EXPECT_EQ(dynamic_cast<TransitionScene*>(kb::Director::getInstance()->getRunningScene()), nullptr);
    }
}

}  // namespace
}  // namespace kbtest
