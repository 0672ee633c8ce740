// The per-level kunai file.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "TestEnvironment.h"
#include "data/JsonUtil.h"
#include "data/JsonUtils.h"
#include "data/WorldConfigInfo.h"

using namespace kobrisk;

namespace {

// Writes different texts as sync_assets/world.json and checks the kunai count WorldConfigInfo
// gives for a world and level. Entries are found by one integer key made of both numbers. A pair
// without an entry gets 10, while an entry whose "kunainumber" is missing or not an integer gives
// 0. The last test leaves this class aside and runs the generic JSON reader with a small parser of
// its own.
class WorldConfigInfoTest : public kbtest::DataTest {
protected:
    WorldConfigInfo* load(const std::string& json) {
        kbtest::writeBytes(assetDir + "/sync_assets/world.json", json);
        // The instance is shared, so it has to go after the file is written and before
        // getInstance(); otherwise the entries of an earlier text would still answer.
        WorldConfigInfo::destroyInstance();
        return WorldConfigInfo::getInstance();
    }
};

TEST_F(WorldConfigInfoTest, WithoutTheFileEveryLevelGetsTen) {
    // Must exist before getInstance(), or the message about the absent file could be missed.
    kbtest::LogCapture log;
    WorldConfigInfo* config = WorldConfigInfo::getInstance();
    EXPECT_EQ(config->getKunaiNumberForLevel(1, 1), 10);
    EXPECT_EQ(config->getKunaiNumberForLevel(3, 45), 10);
    EXPECT_TRUE(log.contains("sync_assets/world.json"));
}

TEST_F(WorldConfigInfoTest, EntriesByWorldAndLevel) {
    // Good and bad entries share one array to show that a bad one is skipped without losing its
    // neighbours. World 2000000000 has no case below: times 1000 it is far beyond a 32-bit int,
    // and the other entries must still be read. The final three elements are not objects at all.
    WorldConfigInfo* config = load(R"([
        {"world": 2, "level": 17, "kunainumber": 5, "comment": "ignored"},
        {"world": 1, "level": 3},
        {"world": 1, "kunainumber": 7},
        {"world": 3, "level": 40, "kunainumber": 4},
        {"world": 3, "level": 40, "kunainumber": 9},
        {"world": "2", "level": 20, "kunainumber": 8},
        {"world": 2, "level": 21, "kunainumber": "8"},
        {"world": 1, "level": 1001, "kunainumber": 8},
        {"world": 2000000000, "level": 1, "kunainumber": 8},
        7, null, [1, 2]
    ])");
    // Level 1001 of world 1 would get key 1 * 1000 + 1001 = 2001, the same as world 2, level 1, so
    // that case expects the default 10 and not 8.
    const struct {
        int world, level, kunai;
    } cases[] = {
        {2, 17, 5},   {2, 16, 10},  // no entry
        {1, 3, 0},                  // "kunainumber" missing
        {1, 0, 10},                 // the entry without "level" was skipped
        {3, 40, 4},                 // the first of two entries wins
        {2, 20, 10},                // "world" not an integer
        {2, 21, 0},                 // "kunainumber" not an integer
        {2, 1, 10},                 // level 1001 of world 1 would have landed here
        {17, 17, 10},               // key 2*1000+17 belongs to world 2 only
    };
    for (const auto& c : cases)
        EXPECT_EQ(config->getKunaiNumberForLevel(c.world, c.level), c.kunai) << c.world << "/" << c.level;
}

TEST_F(WorldConfigInfoTest, FilesThatGiveNoEntries) {
    // In turn: no text, a single object where an array is expected, an array cut off early, and
    // bytes that are not JSON. The object asks for 3 kunai, so getting 10 shows it was not taken
    // as an entry.
    for (const char* text :
         {"", "{\"world\": 1, \"level\": 1, \"kunainumber\": 3}", "[{\"world\": 1, \"level\": 1,", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        kbtest::LogCapture log;
        EXPECT_EQ(load(text)->getKunaiNumberForLevel(1, 1), 10);
        EXPECT_TRUE(log.contains("world.json"));
    }
}

// A file nested deep enough to overflow a recursive parser is read as no file at all.
TEST_F(WorldConfigInfoTest, DeeplyNestedFileGivesNoEntries) {
    // The nesting sits in a member nobody reads, beside valid values. Getting 10 and not 3 shows
    // that the whole file is refused, not just that member. The second text below ends its note
    // with an escaped quote, which must not count as the end of the string.
    const std::string deep = R"([{"world": 1, "level": 1, "kunainumber": 3, "x": )" + std::string(300000, '[') +
                             std::string(300000, ']') + "}]";
    kbtest::LogCapture log;
    EXPECT_EQ(load(deep)->getKunaiNumberForLevel(1, 1), 10);
    EXPECT_TRUE(log.contains("nested deeper than"));
    // Brackets inside strings are text, not nesting.
    EXPECT_EQ(load(R"([{"world": 1, "level": 1, "kunainumber": 3, "note": ")" + std::string(1000, '[') + "\\\"\"}]")
                  ->getKunaiNumberForLevel(1, 1),
              3);
}

TEST_F(WorldConfigInfoTest, KeyIsWorldThousandsPlusLevel) {
    // 3 * 1000 + 45 = 3045. Keys stay distinct between worlds only while levels are below 1000.
    EXPECT_EQ(WorldConfigInfo::getKey(3, 45), 3045);
    EXPECT_EQ(WorldConfigInfo::getKey(1, 1), 1001);
}

struct Number {
    int value;
};
class NumberParser : public IJsonParser<Number> {
public:
    std::unique_ptr<Number> parse(const rapidjson::Value& value) override {
        // Returning null is how a parser tells the reader to leave an element out.
        if (!value.IsInt()) return nullptr;
        return std::make_unique<Number>(Number{value.GetInt()});
    }
};

TEST_F(WorldConfigInfoTest, GenericReaderKeepsArrayOrderAndDropsSkippedElements) {
    // Four elements give three results: "x" is dropped and the later ones move up, so index 2
    // holds the final 2.
    kbtest::writeBytes(assetDir + "/numbers.json", "[3, \"x\", 1, 2]");
    NumberParser parser;
    auto numbers = JsonUtil::read("numbers.json", parser);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[0]->value, 3);
    EXPECT_EQ(numbers[2]->value, 2);

    // One document serves all the calls below. After the failed ones it must be null, not still
    // holding the object from the first.
    rapidjson::Document document;
    EXPECT_TRUE(JsonUtils::stringToJson("{\"a\": [1]}", document));
    EXPECT_TRUE(document["a"].IsArray());
    EXPECT_FALSE(JsonUtils::stringToJson("{\"a\": ", document));
    EXPECT_FALSE(JsonUtils::readFileJson("missing.json", document));
    EXPECT_TRUE(document.IsNull());
}

}  // namespace
