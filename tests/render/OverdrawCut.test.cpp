// Large see-through pictures drawn in pieces: the texture's coverage blocks, and the same picture
// whether the renderer cuts the overdraw or not.
#include <gtest/gtest.h>

#include <SDL.h>

#include "RenderFixture.h"
#include "render/Sprite.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

using namespace kb;
using kbtest::colorNear;

namespace {

// 256 × 128 pixels, in columns: 0–95 clear, 96–191 solid green, 192–255 half-clear blue.
Color4B stripPixel(int x, int) {
    if (x < 96) return Color4B(0, 0, 0, 0);
    if (x < 192) return kbtest::kGreen;
    return Color4B(0, 0, 255, 128);
}

class OverdrawCutTest : public kbtest::RenderFixture {};

TEST_F(OverdrawCutTest, BlocksAreClearOrSolidOnlyWithTheRingAroundThem) {
    writePNG("strip.png", 256, 128, stripPixel);
    Texture2D* texture = TextureCache::getInstance()->addImage("strip.png");
    ASSERT_TRUE(texture);
    using C = Texture2D::Coverage;
    // Blocks of 32: the ones next to a change see it through their ring.
    const C expected[] = {C::TRANSPARENT, C::TRANSPARENT, C::MIXED, C::MIXED, C::OPAQUE, C::MIXED, C::MIXED, C::MIXED};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(texture->getBlockCoverage(column, row), expected[column]) << column << "," << row;
    EXPECT_EQ(texture->getBlockCoverage(8, 0), C::MIXED);
    EXPECT_EQ(texture->getBlockCoverage(-1, 0), C::MIXED);

    // New pixels are looked at afresh.
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(solid, nullptr, SDL_MapRGBA(solid->format, 1, 2, 3, 255));
    ASSERT_TRUE(texture->updateWithSurface(solid));
    EXPECT_TRUE(texture->isOpaque());
    EXPECT_EQ(texture->getBlockCoverage(0, 0), C::OPAQUE);
}

TEST_F(OverdrawCutTest, APictureCutIntoPiecesLooksAsDrawnWhole) {
    writePNG("strip.png", 256, 128, stripPixel);
    writeSolidPNG("red.png", W, H, kbtest::kRed);
    Sprite* back = Sprite::create("red.png");
    back->setPosition(W / 2, H / 2);
    scene()->addChild(back);
    Sprite* strip = Sprite::create("strip.png");
    ASSERT_TRUE(strip);
    strip->setScale(0.25f);  // 64 × 32 on screen
    strip->setPosition(W / 2, H / 2);
    scene()->addChild(strip);

    struct Case {
        float rotation;
        bool flipped;
        uint8_t opacity;
    };
    for (const Case& c :
         {Case{0, false, 255}, Case{90, false, 255}, Case{0, true, 255}, Case{270, true, 255}, Case{0, false, 128}}) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flipped " << c.flipped << " opacity "
                                        << int(c.opacity));
        strip->setRotation(c.rotation);
        strip->setFlippedX(c.flipped);
        strip->setOpacity(c.opacity);
        _renderer->setCutOverdraw(false);
        Image whole = renderFrame();
        const unsigned wholeCalls = _renderer->getDrawCallCount();
        _renderer->setCutOverdraw(true);
        Image cut = renderFrame();
        // Its solid part goes in a call of its own, unblended, unless the sprite is see-through.
        if (c.opacity == 255) EXPECT_GT(_renderer->getDrawCallCount(), wholeCalls);
        else EXPECT_EQ(_renderer->getDrawCallCount(), wholeCalls);
        // Away from the edges between the parts (where the two ways sample a little apart).
        int compared = 0;
        for (int y = 2; y < H; y += 4)
            for (int x = 2; x < W; x += 4) {
                EXPECT_TRUE(colorNear(cut.at(x, y), whole.at(x, y), 8)) << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 200);
    }
    // Upright: the clear part shows the red under it, the solid part its own green.
    strip->setRotation(0);
    strip->setFlippedX(false);
    strip->setOpacity(255);
    Image cut = renderFrame();
    EXPECT_TRUE(colorNear(cut.at(4, H / 2), kbtest::kRed));
    EXPECT_TRUE(colorNear(cut.at(36, H / 2), kbtest::kGreen));
}

}  // namespace
