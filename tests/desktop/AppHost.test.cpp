// The shared host, headless: the fixed-step loop on a virtual display of any rate, the off-screen
// frame written as a PNG, and the operating system's application events mapped to the four
// lifecycle handlers (pushed through SDL's own queue, as SDL delivers them on Android).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "host/AppHost.h"
#include "host/FixedStepTimer.h"
#include "render/Texture2D.h"

using namespace kb;

namespace {

class AppHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
        d->setAnimationInterval(1.0 / 60.0);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    static AppHostConfig headless(int hz, unsigned frames) {
        AppHostConfig config;
        config.headless = true;
        config.width = 160;
        config.height = 90;
        config.displayHz = hz;
        config.maxFrames = frames;
        return config;
    }
    static void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

}  // namespace

TEST(FixedStepTimerTest, TenSecondsMakeSixHundredStepsOnEveryDisplayRate) {
    for (int hz : {50, 60, 75, 120, 144, 165, 240}) {
        FixedStepTimer timer;
        long steps = 0;
        int most = 0, fewest = 99;
        for (int frame = 0; frame < hz * 10; ++frame) {
            const int n = timer.advance(1.0 / hz);
            steps += n;
            most = std::max(most, n);
            fewest = std::min(fewest, n);
        }
        EXPECT_NEAR(steps, 600, 2) << hz << " Hz";
        // Faster than the game: some frames have no step; slower: some have two; never more.
        EXPECT_LE(most, hz < 60 ? 2 : 1) << hz << " Hz";
        EXPECT_EQ(fewest, hz > 60 ? 0 : 1) << hz << " Hz";
    }
}

TEST(FixedStepTimerTest, AStallIsCutAtFourStepsAndTheRestDropped) {
    FixedStepTimer timer;
    EXPECT_EQ(timer.advance(1.0), 4);
    EXPECT_NEAR(timer.getDroppedTime(), 1.0 - 4.0 / 60.0, 1e-9);
    // Nothing owed afterwards: the next vblank is one ordinary step.
    EXPECT_EQ(timer.advance(1.0 / 60.0), 1);
    // A slightly late frame keeps its remainder for the next one.
    EXPECT_EQ(timer.advance(1.5 / 60.0), 1);
    EXPECT_EQ(timer.advance(0.5 / 60.0), 1);
    EXPECT_EQ(timer.advance(-1), 0);
}

TEST_F(AppHostTest, TheGameStepsSixtyTimesASecondOnA144And50HzDisplay) {
    const struct {
        int hz;
        unsigned frames;
    } cases[] = {{144, 1440}, {50, 500}, {60, 600}, {240, 2400}};
    for (const auto& c : cases) {
        Director* d = Director::getInstance();
        d->reset();
        d->runWithScene(Scene::create());
        AppHost host;
        ASSERT_TRUE(host.init(headless(c.hz, c.frames)));
        const unsigned before = d->getTotalFrames();
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(host.getFrameCount(), c.frames) << c.hz << " Hz";
        EXPECT_NEAR(static_cast<double>(host.getStepCount()), 600, 2) << c.hz << " Hz";
        EXPECT_EQ(d->getTotalFrames() - before, host.getStepCount()) << "each step is one director frame";
    }
}

TEST_F(AppHostTest, HeadlessLoopRunsFramesAndWritesTheFinalScreenshot) {
    Director* d = Director::getInstance();
    std::string shot = kbtest::makeTempDir("kobrisk-host") + "/last.png";
    {
        AppHostConfig config = headless(0, 3);
        config.width = 320;
        config.height = 180;
        config.finalScreenshot = shot;
        AppHost app;
        ASSERT_TRUE(app.init(config));
        EXPECT_TRUE(app.isHeadless());
        // The design keeps its width; the height follows the 16:9 target.
        EXPECT_EQ(d->getVisibleSize(), Size(640, 360));
        Scene* scene = Scene::create();
        LayerColor* half = LayerColor::create(Color4B(0, 255, 0, 255), 320, 360);  // left half, in points
        scene->addChild(half);
        d->runWithScene(scene);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.getFrameCount(), 3u);
        EXPECT_EQ(app.getStepCount(), 3u);
    }
    EXPECT_EQ(d->getRenderer(), nullptr);
    RefPtr<Texture2D> image(Texture2D::createWithImageFile(shot));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixelsWide(), 320);
    EXPECT_EQ(image->getPixel(80, 90), Color4B(0, 255, 0, 255));
    EXPECT_EQ(image->getPixel(240, 90), Color4B(0, 0, 0, 255));
}

TEST_F(AppHostTest, ApplicationEventsReachTheFourLifecycleHandlersOnceEach) {
    Director::getInstance()->runWithScene(Scene::create());
    AppHost host;
    ASSERT_TRUE(host.init(headless(60, 1000)));
    std::vector<std::string> calls;
    host.setLifecycle({[&] { calls.push_back("background"); }, [&] { calls.push_back("resign"); },
                       [&] { calls.push_back("foreground"); }, [&] { calls.push_back("active"); }});
    const double vblank = 1.0 / 60.0;
    ASSERT_TRUE(host.frame(vblank));

    // What SDL sends when Android pauses the activity: focus, minimise, the two app events.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    const unsigned long steps = host.getStepCount();
    ASSERT_TRUE(host.frame(vblank));
    EXPECT_EQ(calls, (std::vector<std::string>{"resign", "background"}));
    EXPECT_TRUE(host.isInBackground());
    // In the background the game does not advance, however much time passes.
    ASSERT_TRUE(host.frame(5.0));
    EXPECT_EQ(host.getStepCount(), steps);

    // And back.
    push(SDL_APP_WILLENTERFOREGROUND);
    push(SDL_APP_DIDENTERFOREGROUND);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(host.frame(vblank));
    EXPECT_EQ(calls, (std::vector<std::string>{"resign", "background", "foreground", "active"}));
    EXPECT_FALSE(host.isInBackground());
    EXPECT_EQ(host.getStepCount(), steps + 1) << "the time away is not owed to the game";

    // Focus alone (another window on the desktop) is resign and active, not the background.
    calls.clear();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(host.frame(vblank));
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(host.frame(vblank));
    EXPECT_EQ(calls, (std::vector<std::string>{"resign", "active"}));

    // The system ending the app ends the loop.
    push(SDL_APP_TERMINATING);
    EXPECT_FALSE(host.frame(vblank));
}

TEST_F(AppHostTest, AndroidsBackButtonIsTheBackKey) {
    Director::getInstance()->runWithScene(Scene::create());
    AppHost host;
    ASSERT_TRUE(host.init(headless(60, 1000)));
    std::vector<EventKeyboard::KeyCode> released;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](EventKeyboard::KeyCode k, Event*) { released.push_back(k); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    }
    ASSERT_TRUE(host.frame(1.0 / 60.0));
    EXPECT_EQ(released, std::vector<EventKeyboard::KeyCode>{EventKeyboard::KeyCode::KEY_BACK});
    Director::getInstance()->getEventDispatcher()->removeEventListener(keys);
}
