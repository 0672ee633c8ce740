// The desktop's stop keys follow what is held now, through dialogs and through a press made
// when no level was there to take it.
#include <gtest/gtest.h>

#include "DesktopControls.h"
#include "SceneFixture.h"
#include "map/SimpleMap.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/GameScene.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

// Starts from a zeroed event and sets only the type, the key and the repeat flag, which SDL sets
// for a key held down.
SDL_Event key(SDL_Keycode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Needs a level that is running with its hero; without a body the speed reads 0.
float heroVx(GameScene* scene) {
    kb::PhysicsBody* body = scene->getMap()->getPlayer()->getPhysicsBody();
    return body ? body->getVelocity().x : 0;
}

class KeyboardTest : public SceneTest {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The controls go first, so a stop key that is held reaches the level before its frame
            // runs.
            controls.advanceFrame();
            step();
        }
    }
    // New for each test, so no key stays held from one to the next.
    DesktopControls controls;
};

TEST_F(KeyboardTest, AStopKeyPressedBeforeTheLevelRanHoldsTheHeroOnceItRuns) {
    EXPECT_TRUE(controls.handle(key(SDLK_LEFT, true)));  // no level yet: nothing to press
    EXPECT_FALSE(controls.getInput().isStopHeld());
    GameScene* scene = startLevel();
    startPlaying();
    // The press came before there was a level, so it is advanceFrame that passes the held key on.
    frames(1);
    EXPECT_TRUE(controls.getInput().isStopHeld());
    EXPECT_EQ(scene->getControlMode(), 0);
    frames(20);
    EXPECT_NEAR(heroVx(scene), 0, 1);
    controls.handle(key(SDLK_LEFT, false));
    EXPECT_EQ(scene->getControlMode(), 1);
}

TEST_F(KeyboardTest, TheStopLiftsWithTheLastStopKey) {
    GameScene* scene = startLevel();
    startPlaying();
    controls.handle(key(SDLK_LEFT, true));
    controls.handle(key(SDLK_LSHIFT, true));
    // Counted as a second press, this repeat would keep the stop on after both keys were up.
    controls.handle(key(SDLK_LEFT, true, true));  // repeats change nothing
    controls.handle(key(SDLK_LEFT, false));
    frames(5);
    EXPECT_EQ(scene->getControlMode(), 0) << "Shift is still down";
    controls.handle(key(SDLK_LSHIFT, false));
    // The release acts at once, without a frame in between.
    EXPECT_EQ(scene->getControlMode(), 1);
    EXPECT_FALSE(controls.isStopKeyHeld());
}

TEST_F(KeyboardTest, AStopKeyHeldThroughAPauseStillHoldsAndItsReleaseDuringThePauseRuns) {
    GameScene* scene = startLevel();
    startPlaying();
    input.back();  // pause
    // Pressed while the dialog is up, so the stop can only show once play resumes.
    controls.handle(key(SDLK_a, true));
    frames(10);
    input.back();  // resume
    EXPECT_EQ(scene->getControlMode(), 0);
    input.back();
    // Released under the second pause: the resume must find no stop key down and let the hero run.
    controls.handle(key(SDLK_a, false));
    input.back();
    EXPECT_EQ(scene->getControlMode(), 1);
    frames(20);
    EXPECT_GT(heroVx(scene), 100);
}

}  // namespace
