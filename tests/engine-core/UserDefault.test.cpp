#include <gtest/gtest.h>

#include <fstream>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = kb::FileUtils::getInstance().getWritablePath();
        kb::FileUtils::getInstance().setWritablePath(kbtest::makeTempDir("settings"));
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
    store.setStringForKey("Mr.Jump title", "x y.z");
    store.reload();
    EXPECT_TRUE(store.getBoolForKey("donerating"));
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 3);
    EXPECT_FLOAT_EQ(store.getFloatForKey("speed"), 2.5f);
    EXPECT_EQ(store.getStringForKey("Mr.Jump title"), "x y.z");
    EXPECT_EQ(store.getIntegerForKey("missing", 7), 7);
    EXPECT_TRUE(store.hasKey("speed"));
    store.deleteValueForKey("speed");
    store.reload();
    EXPECT_FALSE(store.hasKey("speed"));
}

TEST_F(UserDefaultTest, CorruptFileIsLoggedAndTreatedAsEmpty) {
    std::ofstream(store.getFilePath()) << "{\"DIE_COUNT_KEY\": 4, garbage";
    store.reload();
    kbtest::LogCapture log;
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY", -1), -1);
    EXPECT_TRUE(log.contains("unreadable settings"));
    store.setIntegerForKey("DIE_COUNT_KEY", 1);  // writing replaces the broken file
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DIE_COUNT_KEY"), 1);
}

}  // namespace
