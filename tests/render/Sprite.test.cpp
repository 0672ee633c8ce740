// Sprites drawn headless: placement, anchor, transforms, opacity, colour, flips, z-order.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "TestEnvironment.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"

using namespace kb;
using kbtest::colorNear;

namespace {

// Positions count up from the bottom and image rows down from the top, so row(30) is 64 - 1 - 30 =
// 33.
class SpriteTest : public kbtest::RenderFixture {
protected:
    // y in points (up) → row of the image (down).
    static int row(float yPoints) { return H - 1 - static_cast<int>(yPoints); }
};

TEST_F(SpriteTest, RedSpriteCoversItsRectangleAtPositionAndAnchor) {
    writeSolidPNG("red.png", 10, 10, kbtest::kRed);
    Sprite* s = Sprite::create("red.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(20, 30);
    scene()->addChild(s);
    Image img = renderFrame();
    // Covers x 20..29, y 30..39 points.
    EXPECT_TRUE(colorNear(img.at(20, row(30)), kbtest::kRed));
    // The last covered pixel is 20 + 10 - 1 = 29 across and 30 + 10 - 1 = 39 up; the four black
    // checks lie one pixel outside each edge.
    EXPECT_TRUE(colorNear(img.at(29, row(39)), kbtest::kRed));
    EXPECT_TRUE(colorNear(img.at(19, row(35)), kbtest::kBlack));
    EXPECT_TRUE(colorNear(img.at(30, row(35)), kbtest::kBlack));
    EXPECT_TRUE(colorNear(img.at(25, row(29)), kbtest::kBlack));
    EXPECT_TRUE(colorNear(img.at(25, row(40)), kbtest::kBlack));

    // Default anchor is the middle: the same sprite centred on (20, 30).
    s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    img = renderFrame();
    // Centred, the 10 points reach from 15 to 24 across and from 25 to 34 up, so these two are
    // opposite corners.
    EXPECT_TRUE(colorNear(img.at(15, row(25)), kbtest::kRed));
    EXPECT_TRUE(colorNear(img.at(24, row(34)), kbtest::kRed));
    EXPECT_TRUE(colorNear(img.at(26, row(30)), kbtest::kBlack));
}

TEST_F(SpriteTest, LowerGlobalZIsDrawnFirstWhateverTheOrderOfAdding) {
    writeSolidPNG("green.png", 8, 8, kbtest::kGreen);
    writeSolidPNG("red.png", 8, 8, kbtest::kRed);
    Sprite* front = Sprite::create("green.png");
    Sprite* back = Sprite::create("red.png");
    front->setPosition(32, 32);
    back->setPosition(32, 32);
    front->setGlobalZOrder(-44);
    back->setGlobalZOrder(-45);
    scene()->addChild(front);
    scene()->addChild(back);  // later in the scene graph, but lower z
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kGreen));

    // Equal z: scene-graph order decides, the later one on top.
    back->setGlobalZOrder(-44);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kRed));
}

TEST_F(SpriteTest, OpacityAndColourModulateAndOpacityCascadesFromTheParent) {
    writeSolidPNG("white.png", 8, 8, kbtest::kWhite);
    Node* parent = Node::create();
    Sprite* s = Sprite::create("white.png");
    s->setPosition(32, 32);
    parent->addChild(s);
    scene()->addChild(parent);

    s->setColor(Color3B(0, 255, 0));
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kGreen));

    s->setColor(Color3B::WHITE);
    s->setOpacity(128);
    // White at opacity 128 over black gives 255 * 128 / 255 = 128 per colour channel; alpha stays
    // 255 as the target is opaque, and the tolerance of 4 leaves room for rounding.
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), Color4B(128, 128, 128, 255), 4));

    // The sprite's own opacity goes back to full so the grey comes from the parent alone; with
    // both at 128 it would be about 64.
    s->setOpacity(255);
    parent->setOpacity(128);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), Color4B(128, 128, 128, 255), 4));

    parent->setOpacity(0);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kBlack));
}

// A 10 × 10 image: left half red, right half blue, with a yellow top row to tell up from down.
kb::Color4B halves(int x, int y) {
    // The picture differs left to right and top to bottom, so a flip or a quarter turn cannot pass
    // for the plain one.
    if (y == 0) return kbtest::kYellow;
    return x < 5 ? kbtest::kRed : kbtest::kBlue;
}

struct TransformCase {
    const char* name;
    std::function<void(Sprite*)> apply;
    // samples in points relative to the sprite's centre, with the colour expected there
    std::vector<std::pair<Vec2, Color4B>> samples;
};

TEST_F(SpriteTest, TransformsShowInThePixels) {
    writePNG("halves.png", 10, 10, halves);
    const std::vector<TransformCase> cases = {
        {"plain", [](Sprite*) {}, {{{-3, 0}, kbtest::kRed}, {{3, 0}, kbtest::kBlue}, {{0, 4.5f}, kbtest::kYellow}}},
        {"flipX", [](Sprite* s) { s->setFlippedX(true); }, {{{-3, 0}, kbtest::kBlue}, {{3, 0}, kbtest::kRed}}},
        {"flipY", [](Sprite* s) { s->setFlippedY(true); }, {{{0, -4.5f}, kbtest::kYellow}, {{-3, 2}, kbtest::kRed}}},
        {"negative scale x", [](Sprite* s) { s->setScaleX(-1); }, {{{-3, 0}, kbtest::kBlue}, {{3, 0}, kbtest::kRed}}},
        {"scale 2", [](Sprite* s) { s->setScale(2); }, {{{-8, 0}, kbtest::kRed}, {{8, 0}, kbtest::kBlue}}},
        // 90° clockwise: the image's top (yellow) now faces right, its left half (red) faces up.
        {"rotate 90",
         [](Sprite* s) { s->setRotation(90); },
         {{{4.5f, 0}, kbtest::kYellow}, {{0, 3}, kbtest::kRed}, {{-1, -3}, kbtest::kBlue}}},
        {"rotate 180",
         [](Sprite* s) { s->setRotation(180); },
         {{{0, -4.5f}, kbtest::kYellow}, {{3, -1}, kbtest::kRed}, {{-3, -1}, kbtest::kBlue}}},
        {"rotate 270",
         [](Sprite* s) { s->setRotation(270); },
         {{{-4.5f, 0}, kbtest::kYellow}, {{0, -3}, kbtest::kRed}, {{1, 3}, kbtest::kBlue}}},
        {"rotate 90 and flip",
         [](Sprite* s) {
             s->setRotation(90);
             s->setFlippedX(true);
         },
         {{{4.5f, 0}, kbtest::kYellow}, {{0, 3}, kbtest::kBlue}, {{-1, -3}, kbtest::kRed}}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene()->removeAllChildren();
        Sprite* s = Sprite::create("halves.png");
        s->setPosition(32, 32);
        c.apply(s);
        scene()->addChild(s);
        Image img = renderFrame();
        for (const auto& [offset, color] : c.samples) {
            Vec2 p = Vec2(32, 32) + offset;
            EXPECT_TRUE(colorNear(img.at(static_cast<int>(p.x), row(p.y)), color))
                << "at offset (" << offset.x << ", " << offset.y << ")";
        }
    }
}

TEST_F(SpriteTest, TextureRectangleCutsAndALargerRectangleRepeats) {
    writePNG("halves.png", 10, 10, halves);
    // The right half only (points, y down from the image top).
    Sprite* cut = Sprite::create("halves.png", Rect(5, 1, 5, 9));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->getContentSize(), Size(5, 9));
    cut->setAnchorPoint(Vec2::ZERO);
    cut->setPosition(0, 0);
    scene()->addChild(cut);

    // 20 wide: the image twice side by side.
    Sprite* tiled = Sprite::create("halves.png", Rect(0, 0, 20, 10));
    EXPECT_EQ(tiled->getContentSize(), Size(20, 10));
    tiled->setAnchorPoint(Vec2::ZERO);
    tiled->setPosition(20, 40);
    scene()->addChild(tiled);

    Image img = renderFrame();
    // At x 1 the uncut image would be red, so blue shows that the rectangle's left edge was
    // honoured; x 6 is past its width of 5.
    EXPECT_TRUE(colorNear(img.at(1, row(2)), kbtest::kBlue));
    EXPECT_TRUE(colorNear(img.at(6, row(2)), kbtest::kBlack));
    // The copies start at x 20 and 30, so red covers 20 to 24 and 30 to 34, with blue in the other
    // halves. Height 44 is inside both and below the yellow row at 49.
    for (int x : {22, 32}) EXPECT_TRUE(colorNear(img.at(x, row(44)), kbtest::kRed)) << x;
    for (int x : {27, 37}) EXPECT_TRUE(colorNear(img.at(x, row(44)), kbtest::kBlue)) << x;
}

TEST_F(SpriteTest, EmptySpriteDrawsNothingAndMissingFilesGiveNull) {
    Sprite* empty = Sprite::create();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    scene()->addChild(empty);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kBlack));

    kbtest::LogCapture log;
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    // Two failed calls, two mentions: the file lookup and the frame-name lookup each report the
    // missing name.
    EXPECT_EQ(log.count("nope.png"), 2u);

    writeText("broken.png", "not a png");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_TRUE(log.contains("broken.png"));
}

TEST_F(SpriteTest, TextureCacheSharesByPathAndDropsUnusedTextures) {
    writeSolidPNG("a.png", 4, 4, kbtest::kRed);
    writeSolidPNG("b.png", 4, 6, kbtest::kRed);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage("a.png");
    ASSERT_TRUE(a);
    // Compares pointers: the second request has to return the same texture, not a new copy, and
    // the full path must find it too.
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_EQ(cache->addImage(a->getPath()), a);
    EXPECT_EQ(a->getPixelsWide(), 4);
    Texture2D* b = cache->addImage("b.png");
    // The RefPtr keeps the sprite alive when the pool is cleared, and the sprite keeps b in use.
    RefPtr<Sprite> user(Sprite::createWithTexture(b));
    // References waiting in the pool would make a texture look used, so it is cleared first. Once
    // the unused textures are removed, a may dangle and must not be followed.
    AutoreleasePool::getInstance().clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), b);

    // Content size in points follows the content scale factor.
    Director::getInstance()->setContentScaleFactor(2);
    // b was loaded at scale 1 and now measures 4 / 2 by 6 / 2, so the size follows the factor even
    // after loading.
    EXPECT_EQ(b->getContentSize(), Size(2, 3));
}

TEST_F(SpriteTest, ScreenshotWritesTheFrameAsPNG) {
    writeSolidPNG("red.png", 10, 10, kbtest::kRed);
    Sprite* s = Sprite::create("red.png");
    s->setPosition(32, 32);
    scene()->addChild(s);
    renderFrame();
    std::string path = _assets + "/shot.png";
    ASSERT_TRUE(_renderer->saveScreenshot(path));
    RefPtr<Texture2D> shot(Texture2D::createWithImageFile(path));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPixelsWide(), W);
    EXPECT_TRUE(colorNear(shot->getPixel(32, 32), kbtest::kRed));
    // The 10-pixel sprite covers 27 to 36, so (2, 2) shows the black background.
    EXPECT_TRUE(colorNear(shot->getPixel(2, 2), kbtest::kBlack));

    kbtest::LogCapture log;
    EXPECT_FALSE(_renderer->saveScreenshot("/nonexistent-dir/shot.png"));
    // A folder that does not exist makes the write fail, which gives false and a single log line.
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace

namespace {

// An opaque texture at full opacity is drawn without blending; the picture is the same, and as
// soon as it is translucent it blends again. Turned sprites take the triangle path.
TEST_F(SpriteTest, OpaqueTexturesCoverWhatIsBehindAndBlendOnceTranslucent) {
    writeSolidPNG("blue.png", 40, 40, kbtest::kBlue);
    writeSolidPNG("red.png", 20, 20, kbtest::kRed);
    Sprite* back = Sprite::create("blue.png");
    Sprite* front = Sprite::create("red.png");
    ASSERT_TRUE(back && front);
    back->setPosition(32, 32);
    front->setPosition(32, 32);
    front->setRotation(30);
    scene()->addChild(back);
    scene()->addChild(front);
    EXPECT_TRUE(front->getTexture()->isOpaque());
    Image img = renderFrame();
    EXPECT_TRUE(colorNear(img.at(32, row(32)), kbtest::kRed));
    // The turned red square reaches at most about 14 from the centre, while this pixel is 17 away
    // on both axes and still inside blue, which starts at 12.
    EXPECT_TRUE(colorNear(img.at(15, row(15)), kbtest::kBlue));
    front->setOpacity(128);
    img = renderFrame();
    // Red keeps 128 / 255 of its strength and blue the remaining 127 / 255; drawing without
    // blending would leave full red.
    EXPECT_TRUE(colorNear(img.at(32, row(32)), kb::Color4B(128, 0, 127, 255), 4));
}

}  // namespace

namespace {

TEST_F(SpriteTest, ASpriteWhollyOffTheScreenIsNotHandedToTheRenderer) {
    writeSolidPNG("red.png", 10, 10, kbtest::kRed);
    Sprite* s = Sprite::create("red.png");
    ASSERT_TRUE(s);
    s->setAnchorPoint(Vec2(0, 0));
    scene()->addChild(s);
    struct Case {
        Vec2 position;
        float rotation;
        bool drawn;
    };
    for (const Case& c : {Case{{-11, 20}, 0, false}, Case{{-9, 20}, 0, true}, Case{{20, W + 1.0f}, 0, false},
                          Case{{20, -9}, 0, true}, Case{{W + 1.0f, 20}, 0, false},
                          // Turned half round about its corner it reaches back onto the screen.
                          Case{{W + 5.0f, 20}, 180, true}}) {
        s->setPosition(c.position);
        s->setRotation(c.rotation);
        Image img = renderFrame();
        EXPECT_EQ(_renderer->getDrawCallCount(), c.drawn ? 1u : 0u) << c.position.x << "," << c.position.y;
    }
    // Mirrored, the part on the screen is still the one drawn.
    s->setRotation(0);
    s->setFlippedX(true);
    s->setPosition(-5, 20);
    EXPECT_TRUE(colorNear(renderFrame().at(2, row(25)), kbtest::kRed));
}

}  // namespace

namespace {

TEST_F(SpriteTest, AFrameIsClearedUnlessItsFirstSpriteCoversItSolid) {
    writeSolidPNG("blue.png", W, H, kbtest::kBlue);
    writeSolidPNG("green.png", 8, 8, kbtest::kGreen);
    Sprite* cover = Sprite::create("blue.png");
    Sprite* small = Sprite::create("green.png");
    cover->setPosition(W / 2, H / 2);
    small->setPosition(10, 10);
    scene()->addChild(cover);
    scene()->addChild(small);
    Image img = renderFrame();
    EXPECT_TRUE(colorNear(img.at(40, 40), kbtest::kBlue));
    EXPECT_TRUE(colorNear(img.at(10, row(10)), kbtest::kGreen));
    // See-through, the cover needs the clear under it; moved aside, the rest is cleared.
    cover->setOpacity(128);
    EXPECT_TRUE(colorNear(renderFrame().at(40, 40), Color4B(0, 0, 128, 255), 4));
    cover->setOpacity(255);
    cover->setPosition(W / 2 + 20, H / 2);
    img = renderFrame();
    EXPECT_TRUE(colorNear(img.at(5, 40), kbtest::kBlack));
    EXPECT_TRUE(colorNear(img.at(40, 40), kbtest::kBlue));
}

TEST_F(SpriteTest, RowsOfTilesAtAFractionalOffsetLeaveNoGapBetweenThem) {
    // A wall of 2 × 3 tiles the size of a scaled tile (not a whole number of pixels), moved by
    // fractions of a pixel as a scrolling camera moves the map: every pixel inside stays covered.
    writeSolidPNG("rock.png", 10, 10, kbtest::kRed);
    const float tile = 13.37f;
    std::vector<Sprite*> tiles;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            Sprite* s = Sprite::create("rock.png");
            ASSERT_TRUE(s);
            s->setAnchorPoint(Vec2(0, 0));
            s->setScale(tile / 10);
            scene()->addChild(s);
            tiles.push_back(s);
        }
    for (int step = 0; step < 40; ++step) {
        const float dx = 5 + step * 0.137f, dy = 7 + step * 0.0913f;
        for (int i = 0; i < 6; ++i) tiles[i]->setPosition(dx + (i % 2) * tile, dy + (i / 2) * tile);
        Image img = renderFrame();
        // Inside the wall's outline, a pixel's width in from every side.
        for (int y = static_cast<int>(dy) + 2; y < static_cast<int>(dy + 3 * tile) - 1; ++y)
            for (int x = static_cast<int>(dx) + 2; x < static_cast<int>(dx + 2 * tile) - 1; ++x)
                ASSERT_TRUE(colorNear(img.at(x, row(static_cast<float>(y))), kbtest::kRed))
                    << "step " << step << " pixel " << x << "," << y;
    }
}

}  // namespace
