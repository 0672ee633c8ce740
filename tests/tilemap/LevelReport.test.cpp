/*
 * Runs the level describer over one good map and one path that does not exist, then parses the
 * JSON it returns. The array keeps the input order, so entry 0 is the good map and entry 1 the
 * failed one. ASSERT guards the steps that later indexing rests on, because rapidjson checks a
 * missing member or a wrong type with an assertion of its own.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "LevelReport.h"
#include "TestEnvironment.h"

namespace {

TEST(LevelReportTest, CountsTileKindsPerLayerAndBoundsTheRegionGroups) {
    kbtest::LogCapture log;
    const std::string good = kbtest::sourceDir() + "/tests/tilemap/fixtures/small-csv.tmx";
    // Starts at −1, a count no run can produce, so a value that was never written fails the check.
    int failures = -1;
    std::string json = kobrisk::describeLevelFiles({good, "/no/such/Level.tmx"}, &failures);
    EXPECT_EQ(failures, 1);

    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(json.c_str()).HasParseError()) << json;
    ASSERT_TRUE(document.IsArray());
    ASSERT_EQ(document.Size(), 2u);

    const auto& level = document[0];
    EXPECT_STREQ(level["file"].GetString(), good.c_str());
    EXPECT_EQ(level["width"].GetInt(), 8);
    const auto& layers = level["layers"];
    ASSERT_EQ(layers.Size(), 3u);
    EXPECT_STREQ(layers[0]["name"].GetString(), "Terrain");
    // 8 + 2 + 1: the three kinds checked below account for each tile of the layer.
    EXPECT_EQ(layers[0]["tiles"].GetInt(), 11);
    EXPECT_EQ(layers[0]["objectTypes"]["Ground"].GetInt(), 8);
    EXPECT_EQ(layers[0]["objectTypes"]["Rock"].GetInt(), 2);  // both mirrored copies
    EXPECT_EQ(layers[0]["objectTypes"]["WeakRock"].GetInt(), 1);
    EXPECT_EQ(layers[1]["objectTypes"]["StartPoint"].GetInt(), 1);
    EXPECT_EQ(layers[1]["objectTypes"]["Complete"].GetInt(), 1);
    EXPECT_EQ(layers[2]["objectTypes"]["CrazyDog"].GetInt(), 1);

    // Platforms: the floor (0, 0)–(1024, 128) and a slope from (256, 256) up to (768, 296).
    const auto& platforms = level["objectGroups"]["Platforms"];
    EXPECT_EQ(platforms["count"].GetInt(), 2);
    EXPECT_FLOAT_EQ(platforms["bounds"]["x"].GetFloat(), 0);
    EXPECT_FLOAT_EQ(platforms["bounds"]["y"].GetFloat(), 0);
    EXPECT_FLOAT_EQ(platforms["bounds"]["width"].GetFloat(), 1024);
    // The top of the union, 296 − 0, not the floor's 128 plus the slope's 40.
    EXPECT_FLOAT_EQ(platforms["bounds"]["height"].GetFloat(), 296);
    // Death: one flat line, its group shifted by (16, −8).
    const auto& death = level["objectGroups"]["Death"];
    EXPECT_EQ(death["count"].GetInt(), 1);
    EXPECT_FLOAT_EQ(death["bounds"]["x"].GetFloat(), 656);
    // Unshifted, the line starts at (640, 40). The file's y points down, so an offset of −8 raises
    // it: 40 + 8 = 48.
    EXPECT_FLOAT_EQ(death["bounds"]["y"].GetFloat(), 48);
    EXPECT_FLOAT_EQ(death["bounds"]["width"].GetFloat(), 128);
    EXPECT_FLOAT_EQ(death["bounds"]["height"].GetFloat(), 0);

    EXPECT_NE(std::string(document[1]["error"].GetString()).find("file not found"), std::string::npos);
    // A failed file keeps its place in the array, with "error" in place of the level data.
    EXPECT_FALSE(document[1].HasMember("layers"));
}

}  // namespace
