// Sprite sheets: formats 2 and 3, trimmed and rotated frames, aliases, removal and bad sheets.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "TestEnvironment.h"
#include "render/Animation.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

using namespace kb;
using kbtest::colorNear;

namespace {

// The upright image of the frame "quad.png": 6 wide, 4 high, a colour per quadrant.
Color4B quadrant(int x, int y) {
    // Coordinates count from the top-left corner and are not range-checked; callers pass x 0–5 and
    // y 0–3. Pixel (4, 1) has x ≥ 3 and y < 2, so it lies in the right top quadrant and is green.
    bool right = x >= 3, bottom = y >= 2;
    if (!right && !bottom) return kbtest::kRed;
    if (right && !bottom) return kbtest::kGreen;
    if (!right && bottom) return kbtest::kBlue;
    return kbtest::kYellow;
}

// The texture name goes into both metadata keys, so a test can name an image that does not exist
// and leave the rest of the sheet valid. quad.png and trimmed.png share one texture rectangle and
// differ only in placement. The trimmed offset follows from its source box: the rectangle's centre
// is at x 10 + 3 = 13 against 10 for the box, giving +3, and at 6 + 2 = 8 from the top against 6,
// giving −2 with y pointing up.
std::string sheetFormat2(const std::string& texture) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>quad.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{6,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{6,4}}</string>
      <key>sourceSize</key><string>{6,4}</string>
    </dict>
    <key>quad_rotated.png</key>
    <dict>
      <key>frame</key><string>{{8,0},{6,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{6,4}}</string>
      <key>sourceSize</key><string>{6,4}</string>
    </dict>
    <key>trimmed.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{6,4}}</string>
      <key>offset</key><string>{3,-2}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{10,6},{6,4}}</string>
      <key>sourceSize</key><string>{20,12}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>)" +
           texture + R"(</string>
    <key>realTextureFileName</key><string>)" +
           texture + R"(</string>
    <key>size</key><string>{16,8}</string>
  </dict>
</dict>
</plist>)";
}

// Describes the same turned pixels as quad_rotated.png, but with the key names of format 3 and
// with an alias. As in format 2, the rectangle's size is the upright 6 × 4, although the pixels
// cover 4 × 6 on the texture.
const char* kSheetFormat3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>rot3.png</key>
    <dict>
      <key>aliases</key><array><string>rot3_alias.png</string></array>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{6,4}</string>
      <key>spriteSourceSize</key><string>{6,4}</string>
      <key>textureRect</key><string>{{8,0},{6,4}}</string>
      <key>textureRotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>3</integer>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict>
</plist>)";

class SpriteFrameCacheTest : public kbtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Texture 16 × 8: the upright frame at (0,0) and the same image turned 90° clockwise
        // (4 wide, 6 high) at (8,0). Turning clockwise puts upright (x, y) at (h − 1 − y, x).
        writePNG("sheets/sheet.png", 16, 8, [](int x, int y) {
            if (x < 6 && y < 4) return quadrant(x, y);
            if (x >= 8 && x < 12 && y < 6) {
                // Inverts the clockwise turn. Texel (11, 0) gives rx = 3 and ry = 0, hence upright
                // (0, 0): the red top-left corner lies at the top right of the turned image.
                int rx = x - 8, ry = y;        // rotated coordinates
                int ux = ry, uy = 4 - 1 - rx;  // back to upright
                return quadrant(ux, uy);
            }
            // Everything outside the two images is transparent, including the columns 6 and 7
            // between them, so a rectangle read from the wrong place picks up background instead
            // of a quadrant colour.
            return Color4B(0, 0, 0, 0);
        });
        // The sheet names its texture relative to its own folder: sheet.png here stands for
        // sheets/sheet.png.
        writeText("sheets/sheet.plist", sheetFormat2("sheet.png"));
        writeText("sheets/sheet3.plist", kSheetFormat3);
    }

    // Draws a frame scaled ×8 with its bottom-left corner at (8, 8) and reads the colour at the
    // centre of each quadrant of the upright image.
    std::vector<Color4B> quadrantsOf(const std::string& frame) {
        // One test calls this for several frames, and a sprite left from the call before would be
        // drawn at the same place.
        scene()->removeAllChildren();
        Sprite* s = Sprite::createWithSpriteFrameName(frame);
        EXPECT_TRUE(s);
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing frame
        // yields an empty vector, which the caller has to check before indexing.
        if (!s) return {};
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(8, 8);
        // At ×8 a quadrant covers 24 × 16 screen pixels, so the sampled points lie well away from
        // the colour borders.
        s->setScale(8);
        scene()->addChild(s);
        Image img = renderFrame();
        // upright image pixel (ux, uy) centre → screen point (8 + 8·(ux + .5), 8 + 8·(4 − uy − .5))
        auto at = [&](float ux, float uy) {
            // Image y counts down from the top while screen y counts up, hence the 4 − uy. For (1,
            // 0) this gives px = 8 + 12 = 20 and py = 8 + 28 = 36, inside the red area that spans
            // x 8–32 and y 24–40.
            float px = 8 + 8 * (ux + 0.5f), py = 8 + 8 * (4 - uy - 0.5f);
            // The captured image has its first row at the top, so the screen height is flipped
            // once more.
            return img.at(static_cast<int>(px), H - 1 - static_cast<int>(py));
        };
        // The order is top-left, top-right, bottom-left, bottom-right; the expected colours in the
        // test that compares them must follow it.
        return {at(1, 0), at(4, 0), at(1, 3), at(4, 3)};
    }
};

TEST_F(SpriteFrameCacheTest, UprightAndRotatedFramesDrawTheSameImage) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet3.plist"));
    SpriteFrame* rotated = cache->getSpriteFrameByName("quad_rotated.png");
    ASSERT_TRUE(rotated);
    EXPECT_TRUE(rotated->isRotated());
    // The original size stays upright; a 4 × 6 here would mean that the turned extent had leaked
    // out of the texture.
    EXPECT_EQ(rotated->getOriginalSize(), Size(6, 4));

    const std::vector<Color4B> expected = {kbtest::kRed, kbtest::kGreen, kbtest::kBlue, kbtest::kYellow};
    for (const char* name : {"quad.png", "quad_rotated.png", "rot3.png", "rot3_alias.png"}) {
        SCOPED_TRACE(name);
        std::vector<Color4B> got = quadrantsOf(name);
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(colorNear(got[i], expected[i])) << "quadrant " << i;
    }
}

TEST_F(SpriteFrameCacheTest, TrimmedFrameSitsAtItsOffsetInsideTheSourceSize) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_TRUE(s);
    // The sprite takes the untrimmed source size, not the 6 × 4 of the pixels that are drawn.
    EXPECT_EQ(s->getContentSize(), Size(20, 12));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    scene()->addChild(s);
    // Takes points relative to the sprite's box, adds its position (10, 10) and flips y for the
    // image rows.
    Image img = renderFrame();
    // Centred would put the 6 × 4 image at (7, 4) in the box; the offset (3, −2) moves it to (10, 2).
    auto px = [&](float x, float y) { return img.at(static_cast<int>(10 + x), H - 1 - static_cast<int>(10 + y)); };
    // The drawn image covers x 10–16 and y 2–6 of the box. These two samples lie in its outermost
    // corner pixels and the next two lie one pixel outside it, so an offset wrong by a single
    // pixel fails.
    EXPECT_TRUE(colorNear(px(10.5f, 5.5f), kbtest::kRed));     // top-left quadrant
    EXPECT_TRUE(colorNear(px(15.5f, 2.5f), kbtest::kYellow));  // bottom-right quadrant
    EXPECT_TRUE(colorNear(px(9.5f, 3.5f), kbtest::kBlack));
    EXPECT_TRUE(colorNear(px(10.5f, 6.5f), kbtest::kBlack));

    // Content scale 2: geometry in pixels halves in points.
    Director::getInstance()->setContentScaleFactor(2);
    // The sheet is not loaded again, so the frame cached at scale 1 must also give the halved
    // size: 20 × 12 becomes 10 × 6.
    Sprite* hd = Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_EQ(hd->getContentSize(), Size(10, 6));
}

TEST_F(SpriteFrameCacheTest, SetSpriteFrameAndAnimateSwitchImages) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("quad.png");
    scene()->addChild(s);
    s->setSpriteFrame("trimmed.png");
    EXPECT_EQ(s->getContentSize(), Size(20, 12));
    kbtest::LogCapture log;
    s->setSpriteFrame("missing.png");  // keeps the current frame
    EXPECT_EQ(s->getContentSize(), Size(20, 12));
    EXPECT_TRUE(log.contains("missing.png"));

    renderFrame();  // the scene is on stage from here on
    // The last image equals the one the sprite shows already. The animation must also end within
    // the 20 frames rendered below, because the test finally expects no running action.
    Animation* anim = Animation::createWithSpriteFrameNames({"quad.png", "quad_rotated.png", "trimmed.png"}, 0.1f);
    ASSERT_EQ(anim->getFrames().size(), 3u);
    s->runAction(Animate::create(anim));
    auto* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> shown;
    for (int frame = 0; frame < 20; ++frame) {
        renderFrame();
        // Only changes are recorded, so an image held for several frames counts once. If the old
        // trimmed.png were still showing after the first rendered frame, the list would have four
        // entries instead of three.
        if (shown.empty() || shown.back() != s->getSpriteFrame()) shown.push_back(s->getSpriteFrame());
    }
    ASSERT_EQ(shown.size(), 3u);
    // Frames are compared by address: the animation has to use the very objects the cache hands
    // out.
    EXPECT_EQ(shown[0], cache->getSpriteFrameByName("quad.png"));
    EXPECT_EQ(shown[1], cache->getSpriteFrameByName("quad_rotated.png"));
    EXPECT_EQ(shown[2], cache->getSpriteFrameByName("trimmed.png"));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(SpriteFrameCacheTest, RemovalKeepsFramesInUseAndForgetsWhatASheetAdded) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet3.plist"));
    // The RefPtr keeps the sprite alive when the pool is drained on the next line, and through the
    // sprite its frame stays in use.
    RefPtr<Sprite> user(Sprite::createWithSpriteFrameName("quad.png"));
    // Draining the pool gives up the references it still holds; otherwise frames that nobody uses
    // could still look used to the removal that follows.
    AutoreleasePool::getInstance().clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_TRUE(cache->getSpriteFrameByName("quad.png"));
    EXPECT_FALSE(cache->getSpriteFrameByName("quad_rotated.png"));
    EXPECT_FALSE(cache->getSpriteFrameByName("rot3.png"));
    EXPECT_FALSE(cache->getSpriteFrameByName("rot3_alias.png"));
    // The sheet is read again when added again.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet.plist"));
    EXPECT_TRUE(cache->getSpriteFrameByName("quad_rotated.png"));

    cache->removeSpriteFramesFromFile("sheets/sheet.plist");
    EXPECT_FALSE(cache->getSpriteFrameByName("trimmed.png"));
    // With its name forgotten, a frame can no longer make a sprite, and creation returns null.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("trimmed.png"), nullptr);
    // The sprite keeps its own frame and texture alive.
    EXPECT_TRUE(user->getTexture());
}

TEST_F(SpriteFrameCacheTest, BadSheetsAreLoggedAndRejected) {
    // The four rejected sheets fail at different points: this one is cut off in the middle of its
    // XML, the next is well formed but names an absent image, the third has format 0, and
    // absent.plist is not written at all.
    writeText("broken.plist", "<plist><dict><key>frames</key>");
    writeText("no_texture.plist", sheetFormat2("missing.png"));
    writeText("format0.plist", R"(<plist><dict><key>frames</key><dict/><key>metadata</key>
        <dict><key>format</key><integer>0</integer></dict></dict></plist>)");
    // The width of a.png is not a number, while b.png beside it is valid and the texture exists.
    writeText("bad_rect.plist", R"(<plist><dict><key>frames</key><dict>
        <key>a.png</key><dict><key>frame</key><string>{{0,0},{x,4}}</string></dict>
        <key>b.png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>
        <key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheets/sheet.png</string></dict></dict></plist>)");
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    kbtest::LogCapture log;
    for (const char* name : {"broken.plist", "no_texture.plist", "format0.plist", "absent.plist"}) {
        // The log is shared by all rounds, so the line count taken here shows that this particular
        // sheet added a message of its own.
        size_t before = log.lines().size();
        EXPECT_FALSE(cache->addSpriteFramesWithFile(name)) << name;
        EXPECT_GE(log.lines().size(), before + 1) << name;
        EXPECT_TRUE(log.contains(name)) << name;
    }
    // One malformed frame is skipped; the rest of the sheet loads.
    EXPECT_TRUE(cache->addSpriteFramesWithFile("bad_rect.plist"));
    EXPECT_FALSE(cache->getSpriteFrameByName("a.png"));
    EXPECT_TRUE(cache->getSpriteFrameByName("b.png"));
}

}  // namespace
