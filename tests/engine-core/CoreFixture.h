#pragma once
// A running scene on a reset director, stepped with a fixed 1/60 s.

#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/Scene.h"

namespace kbtest {

constexpr float kFrame = 1.0f / 60.0f;

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director->reset();
        scene = kb::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(kFrame);  // the scene enters
    }
    void TearDown() override { director->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(kFrame);
    }
    kb::Director* director = kb::Director::getInstance();
    kb::Scene* scene = nullptr;
};

}  // namespace kbtest
