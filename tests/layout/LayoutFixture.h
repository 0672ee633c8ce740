#pragma once
// Screens checked at the shapes of real phones and tablets: the menus' fixture (generated assets,
// fresh progress) with an off-screen renderer of the screen's size, one pixel per point.
//
// A check looks at everything a player sees: every visible label, button and dialog panel lies
// inside the screen, no two labels or buttons overlap (pieces of the same dialog, or of the same
// screen under it, are compared with each other), and every TrueType text stands out from what
// is drawn behind it by a contrast ratio of at least 4.5 (WCAG 2). With KOBRISK_LAYOUT_SHOTS set
// to a folder, each checked screen is also written there as a PNG.

#include <memory>
#include <string>
#include <vector>

#include "../menus/MenuFixture.h"
#include "core/Math.h"
#include "render/SDLRenderer.h"

namespace kbtest {

/// A screen shape: the frame in pixels (640 wide, so one pixel per design point).
struct ScreenShape {
    const char* name;
    int width, height;
};

/// Tablet 4:3, phones 16:9, 19.5:9 and 21:9.
const std::vector<ScreenShape>& screenShapes();

/// WCAG 2 contrast ratio of two opaque colours (1 to 21).
float contrastRatio(const kb::Color4B& a, const kb::Color4B& b);

class LayoutTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets the frame (the running scenes are laid out again) and makes a renderer of that size.
    void setScreen(const ScreenShape& shape);
    /// Draws the running scene as it is now (no time passes) and reads it back.
    kb::Image drawNow();
    /// Every check above on the running scene; `name` names the screenshot and the failures.
    void checkScreen(const std::string& name);

    std::unique_ptr<kb::SDLRenderer> renderer;
    ScreenShape screen{"16:9", 640, 360};
};

}  // namespace kbtest
