#pragma once
// A headless drawing fixture: an off-screen software renderer of W × H pixels with the director
// set to one point per pixel, a temp asset folder, and helpers to write tiny PNG and text files.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Math.h"
#include "core/Scene.h"
#include "render/SDLRenderer.h"

namespace kbtest {

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 64;
    void SetUp() override;
    void TearDown() override;

    /// Writes a PNG of w × h pixels coloured by fn(x, y) (y down) into the asset folder.
    std::string writePNG(const std::string& name, int w, int h, const std::function<kb::Color4B(int, int)>& fn);
    std::string writeSolidPNG(const std::string& name, int w, int h, const kb::Color4B& c);
    std::string writeText(const std::string& name, const std::string& text);
    /// A running scene to add nodes to (made on first use).
    kb::Scene* scene();
    /// Runs one 1/60 s frame onto a black target and reads it back.
    kb::Image renderFrame();

    std::string _assets;
    std::unique_ptr<kb::SDLRenderer> _renderer;
    kb::Scene* _scene = nullptr;
    std::string _oldRoot;
    std::vector<std::string> _oldPaths;
};

/// Colours within `tolerance` per channel.
::testing::AssertionResult colorNear(const kb::Color4B& actual, const kb::Color4B& expected, int tolerance = 3);

inline constexpr kb::Color4B kRed{255, 0, 0, 255};
inline constexpr kb::Color4B kGreen{0, 255, 0, 255};
inline constexpr kb::Color4B kBlue{0, 0, 255, 255};
inline constexpr kb::Color4B kYellow{255, 255, 0, 255};
inline constexpr kb::Color4B kWhite{255, 255, 255, 255};
inline constexpr kb::Color4B kBlack{0, 0, 0, 255};

}  // namespace kbtest
