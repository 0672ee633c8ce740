/*
 * Checks the settings store against real files: values must survive a reload, and damaged or
 * extreme contents must fall back to defaults or limits. The store is one shared instance, so the
 * fixture points it at a temporary directory for each test and reload() makes it forget what it
 * holds in memory. Tests of bad input write the file directly, reload, then read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = kb::FileUtils::getInstance().getWritablePath();
        kb::FileUtils::getInstance().setWritablePath(kbtest::makeTempDir("settings"));
        // Without this the values held for the previous directory would leak into the test.
        store.reload();
    }
    void TearDown() override {
        kb::FileUtils::getInstance().setWritablePath(previous);
        store.reload();
    }
    kb::UserDefault& store = kb::UserDefault::getInstance();
    std::string previous;
};

TEST_F(UserDefaultTest, TypedValuesSurviveAReload) {
    store.setBoolForKey("donerating", true);
    store.setIntegerForKey("DIE_COUNT_KEY", 3);
    store.setFloatForKey("speed", 2.5f);
    // The dot and the space belong to the key: it must come back as one flat name.
    store.setStringForKey("Mr.Jump title", "x y.z");
    store.reload();
    EXPECT_TRUE(store.getBoolForKey("donerating"));
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 3);
    EXPECT_FLOAT_EQ(store.getFloatForKey("speed"), 2.5f);
    EXPECT_EQ(store.getStringForKey("Mr.Jump title"), "x y.z");
    EXPECT_EQ(store.getIntegerForKey("missing", 7), 7);
    EXPECT_TRUE(store.hasKey("speed"));
    store.deleteValueForKey("speed");
    // Reloading shows that the removal reached the file and not just memory.
    store.reload();
    EXPECT_FALSE(store.hasKey("speed"));
}

TEST_F(UserDefaultTest, CorruptFileIsLoggedAndTreatedAsEmpty) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // reload(). The pair before the damage is well formed, yet its 4 is not salvaged: the read
    // below gives the default, -1.
    std::ofstream(store.getFilePath()) << "{\"DIE_COUNT_KEY\": 4, garbage";
    store.reload();
    kbtest::LogCapture log;
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY", -1), -1);
    EXPECT_TRUE(log.contains("unreadable settings"));
    store.setIntegerForKey("DIE_COUNT_KEY", 1);  // writing replaces the broken file
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 1);
}

// An unreadable file may still hold a player's values: the first write keeps it aside, and a
// file nested deep enough to overflow a recursive reader is one of them.
TEST_F(UserDefaultTest, UnreadableFilesAreKeptAsideBeforeTheFirstWrite) {
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    // A control character after a trailing comma, deep nesting inside an object, and deep nesting
    // at the top level.
    for (const std::string& text : {std::string("{\"donerating\": true,\x01}"), "{\"a\":" + deep + "}", deep}) {
        SCOPED_TRACE(text.substr(0, 20));
        // A directory for each case, so the count of kept files below cannot include one from an
        // earlier case.
        const std::string dir = kbtest::makeTempDir("settings");
        kb::FileUtils::getInstance().setWritablePath(dir);
        std::ofstream(store.getFilePath()) << text;
        store.reload();
        kbtest::LogCapture log;
        EXPECT_FALSE(store.getBoolForKey("donerating"));
        EXPECT_TRUE(log.contains("unreadable settings"));
        store.setIntegerForKey("DIE_COUNT_KEY", 2);
        EXPECT_TRUE(log.contains("kept the unreadable settings file as"));
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind("UserDefault.json.broken-", 0) == 0)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        std::ifstream in(kept[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 2);
    }
}

// A float the store cannot hold (read from a file, or set by code) used to be written back as
// text no JSON reader accepts, and every setting was lost at the next launch.
TEST_F(UserDefaultTest, FloatsOutOfRangeNeverBreakTheFile) {
    // Far above the largest float, about 3.4e38, so the read falls back to 1.5 while the integer
    // beside it stays readable.
    std::ofstream(store.getFilePath())
        << R"({"speed": 1111111111111111111111111111111111111111111111111112.5, "DIE_COUNT_KEY": 2})";
    store.reload();
    {
        kbtest::LogCapture log;
        EXPECT_FLOAT_EQ(store.getFloatForKey("speed", 1.5f), 1.5f);
        EXPECT_TRUE(log.contains("out of range"));
    }
    // JSON has no way to write infinity, so the key must be absent after the reload, and the bool
    // set next must still be saved.
    store.setFloatForKey("jump", std::numeric_limits<float>::infinity());
    store.setBoolForKey("donerating", true);
    store.reload();
    kbtest::LogCapture log;
    EXPECT_FALSE(log.contains("unreadable settings"));
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 2);
    EXPECT_TRUE(store.getBoolForKey("donerating"));
    EXPECT_FALSE(store.hasKey("jump"));
}

TEST_F(UserDefaultTest, NumbersOutOfTheIntegerRangeReadClamped) {
    std::ofstream(store.getFilePath()) << R"({"big": 1e30, "small": -1e30, "fine": 7.9})";
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("big"), INT_MAX);
    EXPECT_EQ(store.getIntegerForKey("small"), INT_MIN);
    // The fraction is cut off, not rounded: 7.9 reads as 7.
    EXPECT_EQ(store.getIntegerForKey("fine"), 7);
}

}  // namespace
