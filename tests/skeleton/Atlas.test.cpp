/*
 * Parses atlas text and checks the pages, regions and texture coordinates that come out, for both
 * the older key layout and the newer one. Most cases pass the text in directly with a folder that
 * does not exist, so the parsing is tested without images and the missing ones show up as log
 * lines. The file case writes an atlas to a temporary folder and goes through the shared file
 * lookup, whose root it puts back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SkeletonFixtures.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "skeleton/Atlas.h"

namespace {

using kb::Atlas;

TEST(AtlasTest, ReadsPagesRegionsAndTextureCoordinates) {
    kb::RefPtr<Atlas> atlas = sktest::makeAtlas();
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const kb::AtlasPage& page = atlas->getPages()[0];
    EXPECT_EQ(page.name, "page.png");
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 32);
    EXPECT_EQ(page.format, "RGBA8888");
    EXPECT_EQ(page.minFilter, "Linear");
    EXPECT_EQ(page.magFilter, "Linear");
    EXPECT_EQ(page.repeat, "none");
    EXPECT_TRUE(page.texture);

    ASSERT_EQ(atlas->getRegions().size(), 3u);
    const kb::AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->x, 0);
    EXPECT_EQ(arm->y, 10);
    EXPECT_EQ(arm->width, 4);
    EXPECT_EQ(arm->height, 8);
    EXPECT_FLOAT_EQ(arm->u, 0.f);
    EXPECT_FLOAT_EQ(arm->v, 10.f / 32);
    EXPECT_FLOAT_EQ(arm->u2, 4.f / 64);
    // Coordinates are pixel edges divided by the page size: the region starts at y 10 and is 8
    // high, so its lower edge is 18 / 32.
    EXPECT_FLOAT_EQ(arm->v2, 18.f / 32);
    EXPECT_EQ(atlas->findRegion("leg"), nullptr);
}

TEST(AtlasTest, SeveralPagesRotatedRegionsAndDefaults) {
    const char* text = R"(
a.png
size: 100,50
format: RGBA8888
filter: Nearest,Linear
repeat: none
turned
  rotate: true
  xy: 10, 20
  size: 30, 8
  orig: 34, 10
  offset: 1, 2
  index: 3

b.png
size: 10,10
format: RGBA8888
filter: Linear,Linear
repeat: none
plain
  xy: 1, 2
  size: 3, 4
)";
    // Has to exist before the atlas is created, since the missing images are reported during that
    // call.
    kbtest::LogCapture log;
    kb::RefPtr<Atlas> atlas = Atlas::createWithText(text, "/nowhere", "two.atlas");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    EXPECT_EQ(atlas->getPages()[0].minFilter, "Nearest");
    EXPECT_EQ(atlas->getPages()[1].name, "b.png");
    // The images do not exist: one line per page, the atlas is still usable.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(atlas->getTexture(0), nullptr);

    const kb::AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->page, 0);
    EXPECT_EQ(turned->degrees, 90);
    EXPECT_EQ(turned->originalWidth, 34);
    EXPECT_EQ(turned->offsetY, 2);
    EXPECT_EQ(turned->index, 3);
    // On the page a turned region covers height × width.
    EXPECT_FLOAT_EQ(turned->u2, (10.f + 8) / 100);
    // The region's 30 wide packs as 30 high, so it ends at 20 + 30 = 50, the very edge of the 50
    // high page.
    EXPECT_FLOAT_EQ(turned->v2, (20.f + 30) / 50);

    const kb::AtlasRegion* plain = atlas->findRegion("plain");
    ASSERT_NE(plain, nullptr);
    // A region belongs to the page whose block it stands in; the blank line in the text ends the
    // first block.
    EXPECT_EQ(plain->page, 1);
    EXPECT_EQ(plain->degrees, 0);
    EXPECT_EQ(plain->originalWidth, 3);  // no "orig": the packed size
    EXPECT_EQ(plain->originalHeight, 4);
    EXPECT_EQ(plain->index, -1);
}

TEST(AtlasTest, BoundsOffsetsAndUnknownKeysOfTheNewerFormat) {
    const char* text = R"(
c.png
size: 40,40
filter: Nearest
pma: true
packed
  bounds: 2, 3, 10, 12
  offsets: 1, 2, 14, 16
  rotate: 180
  mesh: ignored
)";
    kbtest::LogCapture log;
    kb::RefPtr<Atlas> atlas = Atlas::createWithText(text, "/nowhere", "newer.atlas");
    // The keys "pma" and "mesh" are not checked here, but they must not stop the rest from being
    // read.
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[0].minFilter, "Nearest");
    EXPECT_EQ(atlas->getPages()[0].magFilter, "Nearest");  // one filter serves both
    const kb::AtlasRegion* packed = atlas->findRegion("packed");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->x, 2);
    EXPECT_EQ(packed->y, 3);
    EXPECT_EQ(packed->width, 10);
    // "bounds" packs x, y, width and height into one line, replacing "xy" and "size".
    EXPECT_EQ(packed->height, 12);
    EXPECT_EQ(packed->offsetX, 1);
    EXPECT_EQ(packed->offsetY, 2);
    EXPECT_EQ(packed->originalWidth, 14);  // from "offsets", not the packed size
    EXPECT_EQ(packed->originalHeight, 16);
    EXPECT_EQ(packed->degrees, 0);  // 180 is not drawn turned
    EXPECT_TRUE(log.contains("rotation 180 is not supported"));
}

TEST(AtlasTest, FileIsFoundAlongSearchPathsAndPageImageBesideIt) {
    std::string root = kbtest::makeTempDir("kobrisk-atlas");
    std::filesystem::create_directories(root + "/hd/spine/x");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(root + "/hd/spine/x/x.atlas") << sktest::kAtlas;
    kb::FileUtils& files = kb::FileUtils::getInstance();
    std::string oldRoot = files.getAssetRoot();
    files.setAssetRoot(root);
    files.setSearchPaths({"hd"});
    kbtest::LogCapture log;
    kb::RefPtr<Atlas> atlas = Atlas::createWithFile("spine/x/x.atlas");
    // The lookup is shared by the whole process, so it is put back before the first assertion: a
    // failing ASSERT leaves the test at once.
    files.setSearchPaths({});
    files.setAssetRoot(oldRoot);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPath(), root + "/hd/spine/x/x.atlas");
    // No image was written, so the path in the log line is what shows where it was looked for.
    EXPECT_TRUE(log.contains(root + "/hd/spine/x/page.png"));  // looked for beside the atlas
}

TEST(AtlasTest, MissingOrEmptyAtlasIsNullWithOneLine) {
    {
        kbtest::LogCapture log;
        EXPECT_EQ(Atlas::createWithFile("spine/none/none.atlas"), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    {
        // A capture of its own, so the line from the case above is not counted again.
        kbtest::LogCapture log;
        EXPECT_EQ(Atlas::createWithText("\n\n", "", "empty.atlas"), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

}  // namespace
