// Labels headless: TrueType text rendering, alignment, lines, colour, re-rendering on change, and
// bitmap fonts from a tiny .fnt fixture.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "TestEnvironment.h"
#include "render/Label.h"

using namespace kb;
using kbtest::colorNear;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds pixel measuring to the render fixture: a test draws a frame, then asks for the box around
// the pixels that match a colour test and compares it with the label's size and position.
class LabelTest : public kbtest::RenderFixture {
protected:
    // Bounding box of lit pixels (any channel above 64) in image coordinates; {-1..} when none.
    struct Box {
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        bool empty() const { return x0 < 0; }
    };
    // Scans the whole image, and both corners of the box are inclusive: a single match at (5, 7)
    // gives 5, 7, 5, 7. Without a match the corners stay at -1, so check empty() before using
    // them.
    static Box litBox(const Image& img, const std::function<bool(const Color4B&)>& lit) {
        Box b;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (lit(img.at(x, y))) {
                    // A negative corner means nothing was found yet, so the first match is taken
                    // as it is; a plain minimum would stay at -1.
                    if (b.x0 < 0 || x < b.x0) b.x0 = x;
                    if (b.y0 < 0 || y < b.y0) b.y0 = y;
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    // Alpha is ignored, and a channel of exactly 64 still counts as dark, which keeps faint
    // smoothed edges out of the box.
    static bool anyLit(const Color4B& c) { return c.r > 64 || c.g > 64 || c.b > 64; }
};

TEST_F(LabelTest, TrueTypeTextIsDrawnInsideItsBoxAroundTheAnchor) {
    Label* label = Label::createWithTTF("HI", kFont, 20);
    ASSERT_TRUE(label);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, 10);
    EXPECT_GT(size.height, 15);
    label->setPosition(32, 32);
    scene()->addChild(label);
    Image img = renderFrame();
    Box b = litBox(img, anyLit);
    ASSERT_FALSE(b.empty());
    // Glyphs stay inside the content box centred on (32, 32).
    EXPECT_GE(b.x0, 32 - size.width / 2 - 1);
    EXPECT_LE(b.x1, 32 + size.width / 2 + 1);
    EXPECT_GE(b.y0, 32 - size.height / 2 - 1);
    EXPECT_LE(b.y1, 32 + size.height / 2 + 1);
    // Roughly centred horizontally.
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 32, 3);
}

TEST_F(LabelTest, ColourAndTextColourTintTheGlyphs) {
    Label* label = Label::createWithTTF("M", kFont, 30);
    label->setPosition(32, 32);
    label->setColor(Color3B(255, 0, 0));
    scene()->addChild(label);
    Image img = renderFrame();
    // An empty frame would also pass the green and blue limits below, so at least one strongly red
    // pixel has to turn up.
    bool sawRed = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Color4B c = img.at(x, y);
            EXPECT_LE(c.g, 2);
            EXPECT_LE(c.b, 2);
            sawRed = sawRed || c.r > 200;
        }
    EXPECT_TRUE(sawRed);

    // The node colour goes back to white first, so that the text colour alone decides what is
    // drawn.
    label->setColor(Color3B::WHITE);
    label->setTextColor(Color4B(0, 0, 255, 255));
    Box red = litBox(renderFrame(), [](const Color4B& c) { return c.r > 64 || c.g > 64; });
    EXPECT_TRUE(red.empty());
}

TEST_F(LabelTest, LongTextShrinksToFitItsBoxAndShortTextKeepsItsSize) {
    Label* label = Label::createWithTTF("A RATHER LONG CAPTION", kFont, 20);
    const Size natural = label->getContentSize();
    ASSERT_GT(natural.width, 40);
    label->setShrinkToFit(40);
    EXPECT_NEAR(label->getContentSize().width, 40, 0.01);
    // Height shrinks by the same factor as width: a natural 200 × 20 would become 40 × 4.
    EXPECT_NEAR(label->getContentSize().height, natural.height * 40 / natural.width, 0.01);
    EXPECT_LT(label->getShrinkScale(), 1);
    // Drawn inside the shrunk box.
    label->setPosition(32, 32);
    scene()->addChild(label);
    Box b = litBox(renderFrame(), anyLit);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 32 - 20 - 1);
    EXPECT_LE(b.x1, 32 + 20 + 1);
    // A new text is measured again; one that fits is never drawn larger.
    label->setString("OK");
    EXPECT_FLOAT_EQ(label->getShrinkScale(), 1);
    // A width of 0 sets no limit, so only the height counts here. The limit is set while the short
    // text is shown and still applies to the long one that follows.
    label->setShrinkToFit(0, natural.height * 0.5f);
    label->setString("A RATHER LONG CAPTION");
    EXPECT_NEAR(label->getContentSize().height, natural.height * 0.5f, 0.01);
}

TEST_F(LabelTest, AnOutlineRingsTheGlyphsInItsColour) {
    Label* label = Label::createWithTTF("I", kFont, 30);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setPosition(32, 32);
    scene()->addChild(label);
    // The box without an outline is the reference for both later comparisons, so it has to be
    // measured before the outline is turned on.
    const Box plain = litBox(renderFrame(), anyLit);
    label->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_TRUE(label->hasOutline());
    Image img = renderFrame();
    // Blue round the white stroke, two points wider on each side.
    const Box blue = litBox(img, [](const Color4B& c) { return c.b > 128 && c.r < 64; });
    const Box white = litBox(img, [](const Color4B& c) { return c.r > 200 && c.g > 200; });
    ASSERT_FALSE(blue.empty());
    ASSERT_FALSE(white.empty());
    // The outline is 2 wide but only 1 is demanded, as its outermost pixels may be too faint to
    // count.
    EXPECT_LE(blue.x0, plain.x0 - 1);
    EXPECT_GE(blue.x1, plain.x1 + 1);
    EXPECT_NEAR(white.x0, plain.x0, 1);
    // A width of 0 turns the outline off again.
    label->enableOutline(Color4B(0, 0, 255, 255), 0);
    EXPECT_FALSE(label->hasOutline());
}

TEST_F(LabelTest, LinesAlignmentAndLineHeightShapeTheBox) {
    Label* one = Label::createWithTTF("ab", kFont, 12);
    Label* two = Label::createWithTTF("ab\nabcdef", kFont, 12);
    EXPECT_EQ(one->getStringNumLines(), 1);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_GT(two->getContentSize().height, one->getContentSize().height * 1.6f);
    EXPECT_GT(two->getContentSize().width, one->getContentSize().width);

    // Baselines 30 points apart: the second line starts 30 below the first.
    two->setLineHeight(30);
    EXPECT_NEAR(two->getContentSize().height, 30 + one->getContentSize().height, 1);

    // Right-aligned short first line: its pixels start further right than when left-aligned.
    auto firstLineLeft = [&](TextHAlignment align) {
        scene()->removeAllChildren();
        Label* l = Label::createWithTTF("i\niiiiiiii", kFont, 12, Size::ZERO, align);
        l->setAnchorPoint(Vec2::ZERO);
        l->setPosition(0, 0);
        scene()->addChild(l);
        Image img = renderFrame();
        // The label stands on the bottom edge while image rows count from the top. With H = 64 and
        // a height of 28 its rows start at 36, and the first line ends before row 50.
        int top = H - static_cast<int>(l->getContentSize().height);
        int lineBottom = top + static_cast<int>(l->getContentSize().height / 2);
        Box b;
        for (int y = top; y < lineBottom; ++y)
            for (int x = 0; x < W; ++x)
                if (anyLit(img.at(x, y)) && (b.x0 < 0 || x < b.x0)) b.x0 = x;
        return b.x0;
    };
    int left = firstLineLeft(TextHAlignment::LEFT);
    int centre = firstLineLeft(TextHAlignment::CENTER);
    int right = firstLineLeft(TextHAlignment::RIGHT);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);

    // A box width wraps at spaces.
    Label* wrapped = Label::createWithTTF("aaa bbb ccc", kFont, 12, Size(30, 0));
    EXPECT_EQ(wrapped->getStringNumLines(), 3);
    // The width is exactly that of the box, not of the longest wrapped line.
    EXPECT_EQ(wrapped->getContentSize().width, 30);
}

TEST_F(LabelTest, OnlyTheChangedLabelRendersAgain) {
    Label* score = Label::createWithTTF("0", kFont, 16);
    Label* other = Label::createWithTTF("x", kFont, 16);
    // Creating a label may already render it, so the checks compare against these starting counts
    // instead of fixed numbers.
    unsigned scoreRenders = score->getRenderCount(), otherRenders = other->getRenderCount();
    score->setString("0");
    EXPECT_EQ(score->getRenderCount(), scoreRenders);
    score->setString("28");
    EXPECT_EQ(score->getRenderCount(), scoreRenders + 1);
    EXPECT_EQ(other->getRenderCount(), otherRenders);
    score->setTextColor(Color4B(255, 0, 0, 255));  // colour is applied when drawing
    EXPECT_EQ(score->getRenderCount(), scoreRenders + 1);
    EXPECT_EQ(score->getString(), "28");

    // Empty text leaves no texture at all, so code that reads getTexture() has to expect null.
    score->setString("");
    EXPECT_EQ(score->getContentSize(), Size::ZERO);
    EXPECT_EQ(score->getTexture(), nullptr);
}

TEST_F(LabelTest, MissingFontFallsBackAndIsLoggedOnce) {
    // Capturing starts before the first label, so the single line logged for the two labels falls
    // into it.
    kbtest::LogCapture log;
    Label* a = Label::createWithTTF("LOADING...", "BerlinSansFBDemi-Bold-missing.ttf", 18);
    Label* b = Label::createWithTTF("again", "BerlinSansFBDemi-Bold-missing.ttf", 18);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_EQ(log.count("BerlinSansFBDemi-Bold-missing.ttf"), 1u);
}

// A two-glyph bitmap font: "1" a red 4 × 6 block, "2" a green one; advance 5, line height 8.
class BMFontTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        // The coloured columns, 0–3 and 8–11, match the x and width of the two glyphs described
        // below; the rest is clear.
        writePNG("fonts/digits_0.png", 16, 8, [](int x, int) {
            return x < 4 ? kbtest::kRed : x >= 8 && x < 12 ? kbtest::kGreen : Color4B(0, 0, 0, 0);
        });
        // Ids 49 and 50 are the character codes of "1" and "2". The page is named without its
        // folder and lies beside the .fnt file. Kerning applies to "1" followed by "2", not the
        // reverse.
        writeText("fonts/digits.fnt",
                  "info face=\"digits\" size=8\n"
                  "common lineHeight=8 base=7 scaleW=16 scaleH=8 pages=1\n"
                  "page id=0 file=\"digits_0.png\"\n"
                  "chars count=2\n"
                  "char id=49 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0\n"
                  "char id=50 x=8 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0\n"
                  "kerning first=49 second=50 amount=1\n");
    }
};

TEST_F(BMFontTest, GlyphsComeFromThePageAtTheirAdvance) {
    Label* label = Label::createWithBMFont("fonts/digits.fnt", "12");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isBMFont());
    // 5 + 1 (kerning) + 5 wide, one line high.
    EXPECT_EQ(label->getContentSize(), Size(11, 8));
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(10, 10);
    scene()->addChild(label);
    Image img = renderFrame();
    // Line top at y = 18 (points); glyphs from 1 below the top, 6 high: y 11..16.
    auto at = [&](float x, float y) { return img.at(static_cast<int>(10 + x), H - 1 - static_cast<int>(10 + y)); };
    EXPECT_TRUE(colorNear(at(1.5f, 4), kbtest::kRed));
    // The second glyph starts at 5 + 1 = 6 and covers 6 to 10, so 7.5 falls inside it, while 4.5
    // below hits the gap from 4 to 6.
    EXPECT_TRUE(colorNear(at(7.5f, 4), kbtest::kGreen));
    EXPECT_TRUE(colorNear(at(4.5f, 4), kbtest::kBlack));     // between the glyphs
    EXPECT_TRUE(colorNear(at(1.5f, 7.5f), kbtest::kBlack));  // the yoffset row

    label->setString("2\n1");
    // One glyph advance wide and two lines of 8 high; the kerning pair does not occur here.
    EXPECT_EQ(label->getContentSize(), Size(5, 16));
    EXPECT_EQ(label->getStringNumLines(), 2);
}

TEST_F(BMFontTest, BitmapTextShrinksToFitToo) {
    Label* label = Label::createWithBMFont("fonts/digits.fnt", "1212");
    ASSERT_TRUE(label);
    const Size natural = label->getContentSize();
    // The pair "12" occurs twice, so the natural width is 4 × 5 + 2 × 1 = 22 and the limit 11, a
    // scale of 0.5.
    label->setShrinkToFit(natural.width / 2);
    EXPECT_NEAR(label->getContentSize().width, natural.width / 2, 0.01);
    EXPECT_NEAR(label->getShrinkScale(), 0.5f, 0.01);
}

TEST_F(BMFontTest, BadFontFilesGiveNullWithALogLine) {
    writeText("fonts/nopage.fnt",
              "common lineHeight=8 base=7\npage id=0 file=\"missing.png\"\nchar id=49 x=0 y=0 width=4 height=6\n");
    writeText("fonts/garbage.fnt", "\x01\x02 nothing here");
    kbtest::LogCapture log;
    // Three ways to fail: no such file, a page image that does not exist, and a file without any
    // font data.
    for (const char* name : {"fonts/absent.fnt", "fonts/nopage.fnt", "fonts/garbage.fnt"}) {
        // Counted anew for each name, so one failure's log line cannot stand in for another's.
        size_t before = log.lines().size();
        EXPECT_EQ(Label::createWithBMFont(name, "1"), nullptr) << name;
        EXPECT_GT(log.lines().size(), before) << name;
    }
}

}  // namespace
