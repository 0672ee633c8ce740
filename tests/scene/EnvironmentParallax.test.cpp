// A parallax strip lays out two copies of its items and recycles one item per item's worth of
// scrolling, in either direction.
#include <gtest/gtest.h>

#include <vector>

#include "core/Director.h"
#include "render/Sprite.h"
#include "render/SpriteFrame.h"
#include "render/SpriteFrameCache.h"
#include "render/Texture2D.h"
#include "scene/EnvironmentParallax.h"

namespace {

using namespace kobrisk;

// The strip's frames are put straight into the shared sprite frame cache, with one texture behind
// all three names, so these tests need no image files. Whatever SetUp replaces there, TearDown has
// to put back.
class ParallaxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two 400 × 10 items and the strip's own blank frame.
        std::vector<uint8_t> pixels(400 * 10 * 4, 255);
        texture = kb::Texture2D::createWithRGBA(pixels.data(), 400, 10);
        // A fatal failure in SetUp makes the test framework skip the test body, so no strip is
        // built on a null texture.
        ASSERT_NE(texture.get(), nullptr);
        auto* cache = kb::SpriteFrameCache::getInstance();
        // A real atlas read earlier in this process may hold a BLANK.png: keep it for TearDown.
        realBlank = cache->getSpriteFrameByName("BLANK.png");
        for (const char* name : {"ptest1.png", "ptest2.png", "BLANK.png"})
            cache->addSpriteFrame(kb::SpriteFrame::createWithTexture(texture.get(), kb::Rect(0, 0, 400, 10)), name);
    }
    void TearDown() override {
        kb::AutoreleasePool::getInstance().clear();  // no director drains it in these tests
        auto* cache = kb::SpriteFrameCache::getInstance();
        // The test's frames go first and the real blank returns afterwards; in the opposite order
        // the loop would remove the restored frame as well.
        for (const char* name : {"ptest1.png", "ptest2.png", "BLANK.png"}) cache->removeSpriteFrameByName(name);
        if (realBlank) cache->addSpriteFrame(realBlank.get(), "BLANK.png");
    }
    kb::RefPtr<kb::Texture2D> texture;
    kb::RefPtr<kb::SpriteFrame> realBlank;
};

TEST_F(ParallaxTest, TwoItemsMakeFourSpritesAcrossTheOrigin) {
    kb::RefPtr<EnvironmentParallax> strip = EnvironmentParallax::create(0.2f, 0, 0, "ptest", 2, -48, false);
    ASSERT_NE(strip.get(), nullptr);
    ASSERT_EQ(strip->getItemList().size(), 4u);
    EXPECT_EQ(strip->getNumberOfItem(), 4);
    // Two copies of two items, each 400 wide, make 1600. The row starts at −1600 / 2 = −800 and
    // goes on in steps of 400.
    EXPECT_FLOAT_EQ(strip->getTotalWidth(), 1600);
    EXPECT_FLOAT_EQ(strip->getRecycleWidth(), 400);
    const float xs[4] = {-800, -400, 0, 400};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(strip->getItemList()[i]->getPositionX(), xs[i]);
        // Half of the item's height of 10.
        EXPECT_FLOAT_EQ(strip->getItemList()[i]->getPositionY(), 5);  // stands on y = 0
        EXPECT_FLOAT_EQ(strip->getItemList()[i]->getGlobalZOrder(), -48);
    }
    EXPECT_FLOAT_EQ(strip->getRealHeight(), 10);
}

TEST_F(ParallaxTest, ScrollingLeftRecyclesTheLeftmostItemAfter200Frames) {
    kb::RefPtr<EnvironmentParallax> strip = EnvironmentParallax::create(0.2f, 0, 0, "ptest", 2, -48, false);
    kb::Sprite* first = strip->getItemList().front();
    // Each call scrolls by 10 × 0.2 = 2 points to the left, so 199 calls reach −398, just short of
    // the recycle width of 400.
    for (int frame = 0; frame < 199; ++frame) strip->move(kb::Vec2::ZERO, kb::Vec2(10, 0));
    EXPECT_FLOAT_EQ(strip->getPositionX(), -398);
    EXPECT_EQ(strip->getItemList().front(), first);
    strip->move(kb::Vec2::ZERO, kb::Vec2(10, 0));
    EXPECT_EQ(strip->getItemList().back(), first);
    // The item moves by the whole width of the strip: −800 + 1600 = 800, one item beyond the
    // former last one at 400.
    EXPECT_FLOAT_EQ(first->getPositionX(), 800);
    // The offset starts over after a recycle; the tolerance absorbs the rounding of 200 float
    // additions.
    EXPECT_NEAR(strip->getScrollOffset(), 0, 1e-3);
}

TEST_F(ParallaxTest, ScrollingRightRecyclesTheRightmostItem) {
    kb::RefPtr<EnvironmentParallax> strip = EnvironmentParallax::create(0.1f, 0, 0, "ptest", 2, -49, false);
    kb::Sprite* last = strip->getItemList().back();
    // A negative x scrolls right, here by 10 × 0.1 = 1 point a call, so 400 calls make up exactly
    // one item. The last sprite then goes from 400 to 400 − 1600 = −1200 and becomes the first.
    for (int frame = 0; frame < 400; ++frame) strip->move(kb::Vec2::ZERO, kb::Vec2(-10, 0));
    EXPECT_EQ(strip->getItemList().front(), last);
    EXPECT_FLOAT_EQ(last->getPositionX(), -1200);
}

TEST_F(ParallaxTest, AnOffsetJustBelowAnItemIsNotRecycled) {
    kb::RefPtr<EnvironmentParallax> strip = EnvironmentParallax::create(1.0f, 0, 0, "ptest", 2, -48, false);
    kb::Sprite* last = strip->getItemList().back();
    strip->move(kb::Vec2::ZERO, kb::Vec2(-399.9f, 0));  // offset +399.9 truncates to 399
    EXPECT_EQ(strip->getItemList().back(), last);
    // The offset is now about 400.1, which truncates to 400 and reaches the recycle width.
    strip->move(kb::Vec2::ZERO, kb::Vec2(-0.2f, 0));
    EXPECT_EQ(strip->getItemList().front(), last);
}

TEST_F(ParallaxTest, NoBlankFrameNoStrip) {
    // Both item frames are still cached, so the missing blank alone makes create return null.
    kb::SpriteFrameCache::getInstance()->removeSpriteFrameByName("BLANK.png");
    EXPECT_EQ(EnvironmentParallax::create(0.2f, 0, 0, "ptest", 2, -48, false), nullptr);
}

}  // namespace
