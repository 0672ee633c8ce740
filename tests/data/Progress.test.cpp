// The player's progress through the two moments that write most of it: the first launch, which
// stores the starting rows, and the end of a level, which stores its result and what it opens.
// Both as rules, and as processes killed at many moments or started together.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "DataTestSupport.h"
#include "TestEnvironment.h"
#include "core/Log.h"
#include "core/Ref.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"
#include "data/LevelInfo.h"
#include "data/LevelProgress.h"
#include "data/WorldInfo.h"

using namespace kobrisk;

namespace {

class ProgressTest : public kbtest::DataTest {
protected:
    std::string shell(const std::string& sql) { return kbtest::sqliteShell(databasePath(), sql); }

    /// A launch: the process starts over and prepares and loads what the file holds.
    DataManager* launch() {
        ConfigInfo::destroyInstance();
        DataManager::destroyInstance();
        kb::AutoreleasePool::getInstance().clear();
        DatabaseManager::getInstance()->prepareDatabase();
        DataManager::getInstance()->initData();
        ConfigInfo::getInstance();
        return DataManager::getInstance();
    }

    /// World 1 played up to level 15: 2 stars on each of levels 1-14 (28, enough for world 2).
    void makeWorldOnePlayed(int starsEach = 2) {
        std::string sql = kbtest::gameSchemaSql() +
                          "INSERT INTO config VALUES (1, 1, 0, 14);"
                          "INSERT INTO worlds VALUES (1, 1), (2, 0), (3, 0);";
        for (int id = 1; id <= 45; ++id)
            sql += kb::formatString("INSERT INTO levels VALUES (%d, %d, 0, %d, %d, %d);", id, id < 15 ? 100 : 0,
                                    id < 15 ? starsEach : 0, int(id <= 15), (id - 1) / 15 + 1);
        kbtest::makeDatabase(databasePath(), sql);
    }

    /// Level 15's stars, level 16's flag, world 2's flag and the highest level, as stored.
    std::string endOfWorldOne() {
        return shell(
            "SELECT star, max_score FROM levels WHERE id = 15; SELECT unlocked FROM levels WHERE id = 16;"
            "SELECT unlocked FROM worlds WHERE id = 2; SELECT max_level FROM config;");
    }

    /// Every starting row once.
    void expectWholeSet() {
        EXPECT_EQ(shell("SELECT count(*), count(DISTINCT id), min(id), max(id) FROM levels;"
                        "SELECT count(*), count(DISTINCT id) FROM worlds; SELECT count(*) FROM config;"
                        "SELECT unlocked FROM levels WHERE id = 1; SELECT unlocked FROM worlds WHERE id = 1;"),
                  "45|45|1|45\n3|3\n1\n1\n1\n");
    }
};

constexpr const char* kBeforeLevel15 = "0|0\n0\n0\n14\n";
constexpr const char* kAfterLevel15 = "3|500\n1\n1\n15\n";

TEST_F(ProgressTest, FinishingTheLastLevelOfAWorldStoresEverythingItOpens) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    makeWorldOnePlayed();
    DataManager* data = launch();
    FinishedLevelOutcome outcome = storeFinishedLevel(*data, {15, 3, 500});
    EXPECT_TRUE(outcome.found);
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(outcome.starsGained, 3);
    EXPECT_EQ(outcome.bestScoreSum, 14 * 100 + 500);
    EXPECT_EQ(endOfWorldOne(), kAfterLevel15);
    EXPECT_TRUE(data->getLevelInfoByID(16)->getUnlocked());

    // A worse result later changes nothing but is stored all the same.
    outcome = storeFinishedLevel(*data, {15, 1, 10});
    EXPECT_EQ(outcome.starsGained, 0);
    EXPECT_EQ(endOfWorldOne(), kAfterLevel15);
    EXPECT_FALSE(storeFinishedLevel(*data, {99, 3, 1}).found);
}

TEST_F(ProgressTest, TheOutcomeTellsWhetherEveryLevelHoldsMoreThanOneStar) {
    DataManager* data = launch();
    for (const auto& info : data->getLevelInfoList()) info->setStar(2);
    data->getLevelInfoByID(45)->setStar(0);
    EXPECT_TRUE(storeFinishedLevel(*data, {45, 2, 10}).everyLevelAboveOneStar) << "counted after the result";
    data->getLevelInfoByID(7)->setStar(1);
    EXPECT_FALSE(storeFinishedLevel(*data, {45, 3, 10}).everyLevelAboveOneStar);
}

struct UnlockCase {
    const char* name;
    int starsEach;      // on levels 1-14
    const char* setup;  // what an older version may have left
    const char* after;  // endOfWorldOne() after finishing level 15 with 3 stars and 500 points
};

void PrintTo(const UnlockCase& c, std::ostream* out) { *out << c.name; }

class UnlockRuleTest : public ProgressTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockRuleTest, FinishingLevel15) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    makeWorldOnePlayed(GetParam().starsEach);
    kbtest::makeDatabase(databasePath(), GetParam().setup);
    DataManager* data = launch();
    storeFinishedLevel(*data, {15, 3, 500});
    EXPECT_EQ(endOfWorldOne(), GetParam().after);
    // Finishing it again gives the same: the rules look only at what is stored.
    storeFinishedLevel(*launch(), {15, 3, 500});
    EXPECT_EQ(endOfWorldOne(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlockRuleTest,
                         ::testing::Values(UnlockCase{"EnoughStars", 2, "", kAfterLevel15},
                                           // 14 + 3 = 17 stars: world 2 stays shut.
                                           UnlockCase{"TooFewStars", 1, "", "3|500\n0\n0\n15\n"},
                                           // The world was stored and the kill came before its first level.
                                           UnlockCase{"WorldOpenLevelShut", 2,
                                                      "UPDATE worlds SET unlocked = 1 WHERE id = 2;", kAfterLevel15},
                                           UnlockCase{"LevelOpenWorldShut", 2,
                                                      "UPDATE levels SET unlocked = 1 WHERE id = 16;",
                                                      "3|500\n1\n0\n15\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The end of a level is one transaction: when any of its writes fails, none is kept.
TEST_F(ProgressTest, AFailedWriteAtTheEndOfALevelKeepsNoneOfIt) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    makeWorldOnePlayed();
    kbtest::makeDatabase(databasePath(),
                         "CREATE TRIGGER refuse BEFORE UPDATE ON config BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    DataManager* data = launch();
    kbtest::LogCapture log;
    FinishedLevelOutcome outcome = storeFinishedLevel(*data, {15, 3, 500});
    EXPECT_TRUE(outcome.found);
    EXPECT_FALSE(outcome.stored);
    EXPECT_TRUE(log.contains("the result of level 15 could not be stored"));
    EXPECT_EQ(endOfWorldOne(), kBeforeLevel15);
}

// The end of level 15 killed at 20 moments: the next launch has every row once and either the
// old or the new progress, and finishing the level again always opens world 2.
TEST_F(ProgressTest, EndOfLevelKilledAtTwentyMomentsLosesNothing) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    makeWorldOnePlayed();
    launch();
    const std::string played = kbtest::readBytes(databasePath());
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        kbtest::writeBytes(databasePath(), played);
        std::remove((databasePath() + "-journal").c_str());
        kbtest::runAndKill(
            [this](int fd) {
                DataManager* data = launch();
                kbtest::report(fd, 1);
                storeFinishedLevel(*data, {15, 3, 500});
                kbtest::report(fd, 2);
                for (;;) pause();
            },
            1, round * 250);
        DataManager* data = launch();
        expectWholeSet();
        std::string state = endOfWorldOne();
        EXPECT_TRUE(state == kBeforeLevel15 || state == kAfterLevel15) << state;
        (state == kAfterLevel15 ? sawNew : sawOld)++;
        EXPECT_EQ(data->getLevelInfoList().size(), 45u);
        storeFinishedLevel(*data, {15, 3, 500});
        EXPECT_EQ(endOfWorldOne(), kAfterLevel15);
    }
    std::printf("end of level 15 killed: %d rounds kept the old progress, %d the new\n", sawOld, sawNew);
}

// The first launch killed at 20 moments: the next launch has three worlds, 45 levels and one
// settings row, with world 1 and level 1 open.
TEST_F(ProgressTest, FirstLaunchKilledAtTwentyMomentsEndsWithEveryRow) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (const char* suffix : {"", "-journal"}) std::remove((databasePath() + suffix).c_str());
        kbtest::runAndKill(
            [this](int fd) {
                kbtest::report(fd, 1);
                launch();
                kbtest::report(fd, 2);
                for (;;) pause();
            },
            1, round * 600);
        DataManager* data = launch();
        expectWholeSet();
        EXPECT_EQ(data->getWorldNum(), 3);
        EXPECT_EQ(data->getLevelInfoList().size(), 45u);
    }
}

// Four copies of the game started at once on one data folder.
TEST_F(ProgressTest, FourFirstLaunchesAtOnceStoreOneSet) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const char* suffix : {"", "-journal"}) std::remove((databasePath() + suffix).c_str());
        std::vector<pid_t> children;
        for (int n = 0; n < 4; ++n) {
            pid_t child = fork();
            if (child == 0) {
                kb::setLogLevel(kb::LogLevel::Silent);
                launch();
                _exit(0);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        expectWholeSet();
        for (const auto& entry : std::filesystem::directory_iterator(writableDir))
            EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    }
}

}  // namespace
