#pragma once
// A running game scene on a fixture level, headless, stepped 1/60 s at a time on the virtual
// clock, with the recording audio backend. The loading scene's routes are recorded, not taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyntheticInput.h"
#include "app/GameNavigation.h"
#include "core/Math.h"

namespace kobrisk {
class GameScene;
}

namespace kbtest {

/// A file of tests/scene/fixtures.
std::string sceneFixture(const std::string& name);

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Builds and runs a game scene on the fixture level (frame 0: on stage, nothing stepped).
    kobrisk::GameScene* startLevel(const std::string& fixture = "flat.tmx", int level = 1);
    /// The playing layer of the running scene.
    kobrisk::GameScene* game() const;
    /// Steps n frames of 1/60 s (the clock moves with them).
    void step(int frames = 1);
    /// Steps until `done` holds or `limit` frames have passed; returns the frames stepped.
    template <typename F> int stepUntil(F done, int limit) {
        int n = 0;
        while (!done() && n < limit) {
            step();
            ++n;
        }
        return n;
    }
    /// The first touch (starts play) and a few frames for the hero to land and run.
    void startPlaying(int frames = 30);
    /// The name of the open dialog, or "".
    std::string dialog() const;

    kobrisk::SyntheticInput input;
    struct Route {
        kobrisk::LOADING_TYPE type;
        int value;
        bool clear;
    };
    std::vector<Route> routes;
};

}  // namespace kbtest
