// Particle systems from property-list files: emission, duration, auto-removal, drawing order and
// the texture fallbacks.
#include <gtest/gtest.h>

#include <zlib.h>

#include "RenderFixture.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "render/ParticleSystemQuad.h"
#include "render/PropertyList.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"

using namespace kb;
using kbtest::colorNear;

namespace {

// Builds the property-list text that the tests write to disk. Speed and gravity are 0, so
// particles stay on the emitter, and size and white colour are the same from start to finish, so a
// test can sample the emitter's own pixel at any age. The extra text lands just before the dict
// closes and must hold whole key and value pairs, or the result no longer parses.
std::string particleFile(const std::string& extra, float duration = 0.5f) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>50</integer>
  <key>duration</key><real>)" +
           std::to_string(duration) + R"(</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>emitterType</key><integer>0</integer>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>0</real>
  <key>speed</key><real>0</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>startParticleSize</key><real>16</real>
  <key>finishParticleSize</key><real>16</real>
  <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
  <key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>
  <key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>771</integer>
)" + extra +
           R"(
</dict></plist>)";
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with = for digits that have
// no input byte behind them. A lone byte 0xFF gives n = 0xFF0000, digits 63 and 48, so the text is
// /w==. Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t n =
            data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) | (i + 2 < data.size() ? data[i + 2] : 0);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < data.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? table[n & 63] : '=';
    }
    return out;
}

class ParticleTest : public kbtest::RenderFixture {};

TEST_F(ParticleTest, EmitsForItsDurationThenRemovesItselfWhenEmpty) {
    writeSolidPNG("particle/dot.png", 4, 4, kbtest::kWhite);
    // The picture is named without its folder although it lies in particle/, so it has to be found
    // beside the property-list file.
    writeText("particle/confetti_1.plist", particleFile("<key>textureFileName</key><string>dot.png</string>"));
    RefPtr<ParticleSystemQuad> p(ParticleSystemQuad::create("particle/confetti_1.plist"));  // outlives its removal
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTotalParticles(), 50);
    ASSERT_TRUE(p->getTexture());
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 4);
    p->setAutoRemoveOnFinish(true);
    p->setPosition(32, 32);
    scene()->addChild(p.get());
    renderFrame();  // enters the stage
    size_t peak = 0;
    int frames = 0;
    // Auto-removal clears the parent, which ends the loop. The cap of 300 frames, 5 s, ends it if
    // removal never comes, and the checks below then fail.
    while (p->getParent() && frames < 300) {
        renderFrame();
        ++frames;
        peak = std::max(peak, p->getParticleCount());
        // Frame 40 is about 0.67 s in: past the 0.5 s of emission, but before the last particle
        // dies at about 1 s.
        if (frames == 40) {
            EXPECT_FALSE(p->isActive());  // 0.5 s emitted, particles live on
        }
    }
    // 100 particles/s (50 over a 0.5 s life) for 0.5 s; the last live 0.5 s more.
    EXPECT_GE(peak, 40u);
    EXPECT_LE(peak, 50u);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // 0.5 s of emission plus 0.5 s of life is 1 s, or 60 frames of 1/60 s; the margin of 3 absorbs
    // rounding to whole frames.
    EXPECT_NEAR(frames, 60, 3);
}

TEST_F(ParticleTest, DrawnAtTheNodesGlobalZOrder) {
    writeSolidPNG("red.png", 20, 20, kbtest::kRed);
    writeSolidPNG("particle/dot.png", 4, 4, kbtest::kWhite);
    writeText("particle/p.plist", particleFile("<key>textureFileName</key><string>dot.png</string>", -1));
    Sprite* cover = Sprite::create("red.png");
    cover->setPosition(32, 32);
    cover->setGlobalZOrder(-44);
    ParticleSystemQuad* p = ParticleSystemQuad::create("particle/p.plist");
    p->setPosition(32, 32);
    p->setGlobalZOrder(-45);
    // The cover is added first, so scene order alone would put the particles on top; red can win
    // only through the global z.
    scene()->addChild(cover);
    scene()->addChild(p);
    for (int i = 0; i < 10; ++i) renderFrame();
    // With no live particles the check for red would pass without testing anything.
    ASSERT_GT(p->getParticleCount(), 0u);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kRed));
    p->setGlobalZOrder(-43);
    EXPECT_TRUE(colorNear(renderFrame().at(32, 32), kbtest::kWhite));
}

TEST_F(ParticleTest, EmbeddedGzipTextureAndFallbacks) {
    // A 2 × 2 green PNG, gzip-compressed and base64-encoded inside the file.
    std::string png = writeSolidPNG("tmp_green.png", 2, 2, kbtest::kGreen);
    std::optional<std::vector<uint8_t>> raw = FileUtils::getInstance().getDataFromFile(png);
    ASSERT_TRUE(raw);
    // The 64 spare bytes leave room for the gzip header and trailer and for data that hardly
    // shrinks: deflate returns Z_STREAM_END only if everything fits in this one call.
    std::vector<uint8_t> gz(raw->size() + 64);
    z_stream zs{};
    // 15 is the largest window size; adding 16 asks zlib for a gzip header and trailer instead of
    // its own.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs.next_in = raw->data();
    zs.avail_in = static_cast<uInt>(raw->size());
    zs.next_out = gz.data();
    zs.avail_out = static_cast<uInt>(gz.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    // gone.png is never written, so the width of 2 and the green checked below have to come from
    // the embedded data.
    writeText("embedded.plist", particleFile("<key>textureFileName</key><string>gone.png</string>"
                                             "<key>textureImageData</key><string>" +
                                             base64(gz) + "</string>"));
    ParticleSystemQuad* p = ParticleSystemQuad::create("embedded.plist");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(colorNear(p->getTexture()->getPixel(0, 0), kbtest::kGreen));

    kbtest::LogCapture log;
    writeText("notexture.plist", particleFile("<key>textureFileName</key><string>gone.png</string>"));
    ParticleSystemQuad* dot = ParticleSystemQuad::create("notexture.plist");
    ASSERT_TRUE(dot);  // a round dot stands in
    EXPECT_TRUE(dot->getTexture());
    EXPECT_TRUE(log.contains("gone.png"));

    // Breaks off after a key: it has no value, and neither dict nor plist is closed.
    writeText("bad.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(ParticleSystemQuad::create("bad.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create("absent.plist"), nullptr);
    EXPECT_TRUE(log.contains("bad.plist"));
    EXPECT_TRUE(log.contains("absent.plist"));
}

TEST_F(ParticleTest, AFileIsReadOnceUntilTheSearchPathsChange) {
    // The 7 is there to be recognised later: it turns up as the x position of a system made from
    // this file.
    writeText("burst.plist", particleFile("<key>sourcePositionx</key><real>7</real>"));
    ParticleSystemQuad* first = ParticleSystemQuad::create("burst.plist");
    ASSERT_TRUE(first);
    // A burst made again (one per pick-up) comes from what was read, not from the file.
    writeText("burst.plist", "<plist><dict><key>maxParticles</key>");
    ParticleSystemQuad* again = ParticleSystemQuad::create("burst.plist");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getConfig().maxParticles, 50);
    EXPECT_FLOAT_EQ(again->getPositionX(), 7);
    EXPECT_EQ(again->getTexture(), first->getTexture());
    // New search paths: the file is read again (and now fails).
    kbtest::LogCapture log;
    // SetUp already set an empty list, so it is the call itself, not a different value, that makes
    // the file be read again.
    FileUtils::getInstance().setSearchPaths({});
    EXPECT_EQ(ParticleSystemQuad::create("burst.plist"), nullptr);
    EXPECT_TRUE(log.contains("burst.plist"));
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereEmittedGroupedOnesFollow) {
    // One particle with a 10 s life: at 100 a second it is out within the first frames, and it
    // then fills the only place, so none can be emitted after the move.
    ParticleConfig c;
    c.maxParticles = 1;
    c.life = 10;
    c.emissionRate = 100;
    c.speed = 0;
    c.startSize = c.endSize = 6;
    c.endColor = c.startColor;
    for (auto type : {ParticleConfig::PositionType::FREE, ParticleConfig::PositionType::GROUPED}) {
        scene()->removeAllChildren();
        c.positionType = type;
        ParticleSystemQuad* p = ParticleSystemQuad::createWithConfig(c);
        p->setPosition(16, 32);
        scene()->addChild(p);
        for (int i = 0; i < 5; ++i) renderFrame();
        ASSERT_EQ(p->getParticleCount(), 1u);
        p->setPosition(48, 32);
        Image img = renderFrame();
        bool free = type == ParticleConfig::PositionType::FREE;
        // Image row 31 is y = 32 in points, as 64 - 1 - 32 = 31. Both places are sampled in the
        // same frame, and exactly one of them must be lit.
        EXPECT_EQ(img.at(16, 31).r > 128, free);
        EXPECT_EQ(img.at(48, 31).r > 128, !free);
    }
}

TEST(PropertyListTest, ValuesPointsRectsAndErrors) {
    PlistParseResult r = parsePropertyList(R"(<plist><dict><key>a</key><integer>3</integer>
        <key>b</key><array><string>x</string><true/></array><key>c</key><real>1.5</real></dict></plist>)");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.root["a"].asInt(), 3);
    EXPECT_EQ(r.root["b"].asArray().size(), 2u);
    EXPECT_TRUE(r.root["b"].asArray()[1].asBool());
    EXPECT_FLOAT_EQ(r.root["c"].asFloat(), 1.5f);
    // Looking up a key in a value that isn't there gives null again, so lookups can be chained
    // without a check at each step.
    EXPECT_TRUE(r.root["missing"]["deeper"].isNull());

    EXPECT_FALSE(parsePropertyList("<plist><dict><key>a</key></dict></plist>").ok());
    EXPECT_FALSE(parsePropertyList("<plist><dict><string>a</string></dict></plist>").ok());
    EXPECT_FALSE(parsePropertyList("not xml").ok());

    EXPECT_EQ(parsePlistRect("{{1,2},{3,4}}"), std::optional<Rect>(Rect(1, 2, 3, 4)));
    EXPECT_EQ(parsePlistPoint("{ -1.5 , 2 }"), std::optional<Vec2>(Vec2(-1.5f, 2)));
    EXPECT_FALSE(parsePlistRect("{{1,2},{3}}"));
    EXPECT_FALSE(parsePlistPoint("{a,b}"));
    EXPECT_FALSE(decodeBase64("ab$d"));
    // The bytes 1, 2 open neither a gzip stream, which starts 1F 8B, nor a zlib one.
    EXPECT_FALSE(inflateData({1, 2, 3, 4}));
}

}  // namespace
