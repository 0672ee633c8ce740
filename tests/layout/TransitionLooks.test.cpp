// Every transition kind draws as named: its middle frame differs from the cross-fade's middle
// frame and from that of its mirror kind (the same movement the other way round).

#include <cmath>
#include <cstdlib>
#include <map>

#include "LayoutFixture.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"

namespace kbtest {
namespace {

using namespace kobrisk;

/// A scene of coloured blocks, different in every quarter so that turns and mirrors show.
kb::Scene* blocks(const kb::Color4B& ground, const kb::Color4B& a, const kb::Color4B& b) {
    kb::Scene* scene = kb::Scene::create();
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    scene->addChild(kb::LayerColor::create(ground, size.width, size.height));
    kb::LayerColor* first = kb::LayerColor::create(a, size.width * 0.3f, size.height * 0.4f);
    first->setPosition(size.width * 0.08f, size.height * 0.1f);
    scene->addChild(first);
    kb::LayerColor* second = kb::LayerColor::create(b, size.width * 0.2f, size.height * 0.25f);
    second->setPosition(size.width * 0.7f, size.height * 0.65f);
    scene->addChild(second);
    return scene;
}

class TransitionLooksTest : public LayoutTest {
protected:
    /// The frame drawn halfway through a 29-frame transition of `kind` (progress 14/29).
    kb::Image middleFrame(int kind) {
        kb::Director* director = kb::Director::getInstance();
        director->runWithScene(blocks({200, 40, 40, 255}, {40, 40, 200, 255}, {240, 240, 240, 255}));
        step(2);
        TransitionScene* transition = TransitionScene::create(
            kind, 29.0f / 60, blocks({230, 200, 40, 255}, {30, 160, 60, 255}, {120, 20, 140, 255}));
        EXPECT_NE(transition, nullptr);
        if (!transition) return {};
        kb::RefPtr<TransitionScene> keep(transition);
        director->replaceScene(transition);
        for (int i = 0; i < 60 && transition->getProgress() < 14.0f / 29 - 1e-4f; ++i) step();
        EXPECT_NEAR(transition->getProgress(), 14.0f / 29, 1e-3f) << "kind " << kind;
        kb::Image image = drawNow();
        if (const char* dir = std::getenv("KOBRISK_LAYOUT_SHOTS"))
            image.savePNG(std::string(dir) + "/transition-" + std::to_string(kind) + ".png");
        step(30);  // let it hand over, so the next run starts from a plain scene
        return image;
    }

    /// How many pixels differ clearly (by more than 32 in a channel).
    static int difference(const kb::Image& a, const kb::Image& b) {
        if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 0;
        int count = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 32;
            count += differs ? 1 : 0;
        }
        return count;
    }
};

/// Each kind and the kind that does the same the other way round (none: -1).
int mirrorOf(int kind) {
    static const std::map<int, int> pairs = {{1, 2},   {3, 4},   {5, 6},   {8, 9},   {10, 11}, {12, 13},
                                             {15, 16}, {17, 18}, {19, 20}, {21, 22}, {23, 24}, {25, 26},
                                             {27, 28}, {29, 30}, {33, 34}, {35, 36}, {37, 38}, {39, 40}};
    for (auto [a, b] : pairs) {
        if (kind == a) return b;
        if (kind == b) return a;
    }
    return -1;
}

// A few hundred pixels of a 640 × 360 frame: a thin strip of a scene turned nearly edge-on.
constexpr int kClearlyDifferent = 300;

TEST_F(TransitionLooksTest, EveryKindsMiddleFrameDiffersFromACrossFadeAndFromItsMirror) {
    std::map<int, kb::Image> middle;
    for (int kind = TRANSITION_JUMP_ZOOM; kind <= TRANSITION_SLIDE_IN_B; ++kind) middle[kind] = middleFrame(kind);
    const kb::Image& fade = middle[TRANSITION_CROSS_FADE];
    for (int kind = TRANSITION_JUMP_ZOOM; kind <= TRANSITION_SLIDE_IN_B; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ASSERT_FALSE(middle[kind].rgba.empty());
        if (kind != TRANSITION_CROSS_FADE) {
            EXPECT_GT(difference(middle[kind], fade), kClearlyDifferent);
        }
        if (const int mirror = mirrorOf(kind); mirror >= 0) {
            EXPECT_GT(difference(middle[kind], middle[mirror]), kClearlyDifferent) << "mirror " << mirror;
        }
    }
}

TEST_F(TransitionLooksTest, TheCrossFadeBlendsBothScenesEvenly) {
    const kb::Image image = middleFrame(TRANSITION_CROSS_FADE);
    ASSERT_FALSE(image.rgba.empty());
    // Where both scenes show their ground colour: about halfway between the two grounds.
    const kb::Color4B c = image.at(320, 20);
    EXPECT_NEAR(c.r, (200 * 15 + 230 * 14) / 29, 8);
    EXPECT_NEAR(c.g, (40 * 15 + 200 * 14) / 29, 8);
}

TEST_F(TransitionLooksTest, TransitionsFollowAResizeWhileTheyRun) {
    kb::Director* director = kb::Director::getInstance();
    director->runWithScene(blocks({200, 40, 40, 255}, {40, 40, 200, 255}, {240, 240, 240, 255}));
    step(2);
    kb::Scene* in = blocks({230, 200, 40, 255}, {30, 160, 60, 255}, {120, 20, 140, 255});
    director->replaceScene(TransitionScene::create(TRANSITION_PROGRESS_HORIZONTAL, 1.0f, in));
    step(20);
    setScreen(screenShapes()[0]);
    step(10);
    // The new scene's ground fills the new, taller screen, uncovered from the left.
    EXPECT_EQ(in->getContentSize(), kb::Size(640, 480));
    const kb::Image image = drawNow();
    EXPECT_TRUE(colorNear(image.at(20, 470), {230, 200, 40, 255}, 4));
    EXPECT_TRUE(colorNear(image.at(620, 470), {200, 40, 40, 255}, 4));
}

}  // namespace
}  // namespace kbtest
