// Desktop input: SDL mouse, finger and key events become touches in design points and key codes.
#include <gtest/gtest.h>

#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"
#include "host/InputTranslator.h"

using namespace kb;

namespace {

// Feeds hand-built SDL events through the input translator and checks what comes out of the
// engine's dispatcher. Listeners registered on the director's dispatcher write touch phases into
// log and key presses into pressed, and the tests compare these with the expected ids, points and
// codes. The frame size, the design size and the translator's window are set before a test sends
// its first event, because the expected points depend on them.
class InputTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // A 640 × 640 design on a 1280 × 720 window: 2 pixels a point, 360 points high.
        Director::getInstance()->setFrameSize(Size(1280, 720));
        Director::getInstance()->setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
        // Must match the frame size given to the director above; the expected points assume one
        // scale for both.
        input.setWindowSize(1280, 720);
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { record("began", t); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { record("moved", t); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { record("ended", t); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) { record("cancelled", t); };
        dispatcher().addEventListenerWithFixedPriority(listener, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event*) { pressed.push_back(k); };
        dispatcher().addEventListenerWithFixedPriority(keys, 1);
    }
    EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }
    void record(const char* phase, const std::vector<Touch*>& touches) {
        // Copies the id and location as values, so an entry keeps what the touch was at that phase
        // even if the same touch moves later.
        for (Touch* t : touches) log.push_back({phase, t->getID(), t->getLocation()});
    }
    void send(const SDL_Event& e) { input.handle(e, dispatcher()); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: position and device id must go into the member that belongs to the
        // event type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT, e.button.which = which;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // SDL gives finger positions as fractions of the window, not pixels: 0.25 of 1280 is pixel
        // 320, which is 160 points.
        e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    }

    struct Entry {
        std::string phase;
        int id;
        Vec2 point;
    };
    InputTranslator input;
    std::vector<Entry> log;
    std::vector<EventKeyboard::KeyCode> pressed;
};

TEST_F(InputTranslatorTest, MouseIsTouchZeroInDesignPoints) {
    send(mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
    send(mouse(SDL_MOUSEMOTION, 700, 300));
    send(mouse(SDL_MOUSEBUTTONUP, 700, 300));
    send(mouse(SDL_MOUSEMOTION, 10, 10));  // no button: not a touch
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].phase, "began");
    EXPECT_EQ(log[0].id, 0);
    // Pixel 640 / 2 = 320, and counted from the bottom (720 - 360) / 2 = 180. The move to pixel
    // (700, 300) gives 350 and (720 - 300) / 2 = 210.
    EXPECT_EQ(log[0].point, Vec2(320, 180));
    EXPECT_EQ(log[1].point, Vec2(350, 210));  // y up
    EXPECT_EQ(log[2].phase, "ended");
}

TEST_F(InputTranslatorTest, FingersKeepTheirOwnIdsAndSyntheticMouseIsIgnored) {
    send(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f));
    send(mouse(SDL_MOUSEBUTTONDOWN, 320, 360, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 2002, 0.75f, 0.5f));
    send(finger(SDL_FINGERMOTION, 1001, 0.25f, 0.25f));
    send(finger(SDL_FINGERUP, 2002, 0.75f, 0.5f));
    // Five events make four entries: the press marked SDL_TOUCH_MOUSEID is the mouse event SDL
    // makes up from a finger, and it adds none.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].id, 1);
    EXPECT_EQ(log[0].point, Vec2(160, 180));
    EXPECT_EQ(log[1].id, 2);
    EXPECT_EQ(log[2].phase, "moved");
    EXPECT_EQ(log[2].id, 1);
    // A quarter of the way down is three quarters of the way up: 0.75 * 360 = 270.
    EXPECT_EQ(log[2].point, Vec2(160, 270));
    EXPECT_EQ(log[3].phase, "ended");
    EXPECT_EQ(log[3].id, 2);
    // Touch 2 has already ended, so only touch 1 is left to cancel.
    input.cancelAll(dispatcher());
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4].phase, "cancelled");
    EXPECT_EQ(log[4].id, 1);
    EXPECT_EQ(input.getActiveTouchCount(), 0u);
}

TEST_F(InputTranslatorTest, KeysMapToEngineCodesWithBackForEscapeAndBackspace) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_SPACE, SDLK_a, SDLK_7, SDLK_F3, SDLK_LEFT})
        send(key(k));
    using K = EventKeyboard::KeyCode;
    std::vector<K> expected = {K::KEY_BACK, K::KEY_BACK, K::KEY_BACK, K::KEY_SPACE,
                               K::KEY_A,    K::KEY_7,    K::KEY_F3,   K::KEY_LEFT_ARROW};
    EXPECT_EQ(pressed, expected);
    // Pins the number as well as the name, so renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(K::KEY_BACK), 6);
}

}  // namespace
