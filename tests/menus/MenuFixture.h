#pragma once
// The menus run on the generated assets (<build>/assets, "sd" set) with a fresh database, fresh
// stored settings, the silent audio recorder and a recording platform bridge per test; frames are
// 1/60 s on the virtual clock's side of the world, the screen 1280 × 720 pixels (640 × 360 points).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../services/RecordingBridge.h"
#include "audio/AudioRecorder.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"

namespace kbtest {

/// Colours within `tolerance` per channel.
::testing::AssertionResult colorNear(const kb::Color4B& actual, const kb::Color4B& expected, int tolerance = 3);

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs n frames of 1/60 s.
    static void step(int frames = 1);
    /// Runs frames until pred holds (at most maxFrames); the number run, or -1 when it never held.
    static int stepUntil(const std::function<bool()>& pred, int maxFrames = 600);
    /// The running scene, looking through a transition to the scene it brings in.
    static kb::Scene* shownScene();
    /// The virtual clock the test main installed.
    static kb::VirtualClock& clock();

    /// The first node of type T in the tree under root (root included), depth first.
    template <typename T> static T* find(kb::Node* root) {
        if (!root) return nullptr;
        if (auto* t = dynamic_cast<T*>(root)) return t;
        for (kb::Node* child : root->getChildren())
            if (T* t = find<T>(child)) return t;
        return nullptr;
    }
    /// True while the running scene holds a T.
    template <typename T> static bool isShown() {
        return find<T>(kb::Director::getInstance()->getRunningScene()) != nullptr;
    }
    template <typename T> static std::vector<T*> findAll(kb::Node* root) {
        std::vector<T*> out;
        collect<T>(root, out);
        return out;
    }
    /// Writes the progress: stars per level id (others 0) and the levels unlocked up to `highest`.
    static void setProgress(int highestUnlocked, const std::vector<std::pair<int, int>>& starsByLevel);
    /// A tap (down and up) at a point in design points, one frame apart.
    static void tap(const kb::Vec2& point);
    static void pressBack();

    std::shared_ptr<RecordingBridge> bridge;
    kb::AudioRecorder* audio = nullptr;
    std::string writableDir;

private:
    template <typename T> static void collect(kb::Node* root, std::vector<T*>& out) {
        if (!root) return;
        if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
        for (kb::Node* child : root->getChildren()) collect<T>(child, out);
    }
    std::shared_ptr<kb::PlatformBridge> previousBridge;
    std::string previousWritable;
    std::string previousRoot;
    std::vector<std::string> previousPaths;
};

}  // namespace kbtest
