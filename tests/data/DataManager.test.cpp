// Loading and seeding the progress lists, and the lookups the screens and the end of a level use.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "TestEnvironment.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"

using namespace kobrisk;

namespace {

// Checks how the DataManager singleton turns the rows of the database file into its level and
// world lists, and writes starting rows back. The fixture puts a file with the empty game tables
// at databasePath() before each case; a case may run more SQL on it, then loads with initData()
// and compares the lists with what the shell reads from the file. relaunch() drops the singleton
// and loads again, so what it returns can only come from the file. Setters on a record change
// memory alone; updateInfo() is what makes a change outlast a relaunch.
class DataManagerTest : public kbtest::DataTest {
protected:
    void SetUp() override {
        // Has to come first: databasePath() is built from the writable directory that the base
        // fixture sets up for this test.
        DataTest::SetUp();
        kbtest::makeDatabase(databasePath(), kbtest::gameSchemaSql());
    }
    std::string shell(const std::string& sql) { return kbtest::sqliteShell(databasePath(), sql); }
    /// A later launch: the process starts over with what the file holds.
    DataManager* relaunch() {
        DataManager::destroyInstance();
        // Emptied between the old manager and the new one, so that autoreleased records of the
        // earlier run do not linger into the next.
        kb::AutoreleasePool::getInstance().clear();
        DataManager::getInstance()->initData();
        return DataManager::getInstance();
    }
};

// Before initData() the lists are empty, and the getters must answer with 0 or null instead of
// failing.
TEST_F(DataManagerTest, NothingIsKnownBeforeLoading) {
    DataManager* data = DataManager::getInstance();
    EXPECT_EQ(data->getWorldNum(), 0);
    EXPECT_EQ(data->getTotalStar(), 0);
    EXPECT_EQ(data->getLevelInfoByID(1), nullptr);
    EXPECT_EQ(data->getWorldInfoByID(1), nullptr);
}

TEST_F(DataManagerTest, FirstRunSeedsAndStoresThreeWorldsAndFortyFiveLevels) {
    DataManager* data = DataManager::getInstance();
    data->initData();
    kb::AutoreleasePool::getInstance().clear();  // the lists keep their records

    ASSERT_EQ(data->getWorldNum(), 3);
    const int starsNeeded[] = {0, 27, 63};
    for (int i = 0; i < 3; ++i) {
        WorldInfo* world = data->getWorldInfoList()[i].get();
        EXPECT_EQ(world->getWorldId(), i + 1);
        EXPECT_EQ(world->getUnlocked(), i == 0);
        EXPECT_EQ(world->getStarNeeded(), starsNeeded[i]);
    }
    ASSERT_EQ(data->getLevelInfoList().size(), 45u);
    for (int id = 1; id <= 45; ++id) {
        LevelInfo* level = data->getLevelInfoList()[id - 1].get();
        EXPECT_EQ(level->getLevelId(), id);
        // Integer division puts fifteen levels in each world: id 15 gives 14 / 15 + 1 = 1, id 16
        // gives 15 / 15 + 1 = 2, id 45 gives 44 / 15 + 1 = 3.
        EXPECT_EQ(level->getWorldId(), (id - 1) / 15 + 1);
        EXPECT_EQ(level->getUnlocked(), id == 1);
        EXPECT_EQ(level->getMaxScore() + level->getLastestScore() + level->getStar(), 0);
    }

    // A worlds row holds just the id and the unlocked flag. The stars needed are not stored, so
    // each load has to work them out again.
    EXPECT_EQ(shell("SELECT * FROM worlds;"), "1|1\n2|0\n3|0\n");
    EXPECT_EQ(shell("SELECT count(*), sum(unlocked), min(id), max(id) FROM levels;"), "45|1|1|45\n");
    EXPECT_EQ(shell("SELECT world_id, min(id), max(id) FROM levels GROUP BY world_id;"), "1|1|15\n2|16|30\n3|31|45\n");
    EXPECT_EQ(shell("SELECT id FROM levels WHERE unlocked = 1;"), "1\n");
}

TEST_F(DataManagerTest, LaterRunReadsTheListsBackWithoutInserting) {
    DataManager::getInstance()->initData();
    // Starts after the first load, so the INSERTs that seeded the file are not counted against the
    // second one.
    kbtest::LogCapture log;
    DataManager* data = relaunch();
    EXPECT_FALSE(log.contains("INSERT"));
    EXPECT_EQ(log.count("Level info length: 45"), 1u);
    // One such line is logged for each level read, which gives 45 in all and 15 for world 2.
    EXPECT_EQ(log.count("World id: "), 45u);
    EXPECT_EQ(log.count("World id: 2"), 15u);
    EXPECT_EQ(data->getWorldNum(), 3);
    EXPECT_EQ(data->getWorldInfoByID(3)->getStarNeeded(), 63);
    EXPECT_EQ(shell("SELECT count(*) FROM levels;"), "45\n");
}

TEST_F(DataManagerTest, LookupsTotalsAndWorldLists) {
    DataManager* data = DataManager::getInstance();
    data->initData();
    // 46 and 0 lie just outside the ids 1 to 45 on either side.
    EXPECT_EQ(data->getLevelInfoByID(46), nullptr);
    EXPECT_EQ(data->getLevelInfoByID(0), nullptr);
    EXPECT_EQ(data->getWorldInfoByID(4), nullptr);
    EXPECT_EQ(data->getLevelInfoByID(30)->getWorldId(), 2);

    LevelInfoList second = data->getLevelInfoListByWorldID(2);
    ASSERT_EQ(second.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(second[i]->getLevelId(), 16 + i);
    EXPECT_TRUE(data->getLevelInfoListByWorldID(7).empty());

    // The total follows the records as they stand in memory, with nothing stored: 45 levels with 3
    // stars make 135.
    for (const auto& level : data->getLevelInfoList()) level->setStar(3);
    EXPECT_EQ(data->getTotalStar(), 135);
}

// What the end of a level does: change the records from the lists and store them one by one.
TEST_F(DataManagerTest, StoredResultsOfAFinishedLevelAreReadBackOnTheNextLaunch) {
    DataManager* data = DataManager::getInstance();
    data->initData();
    LevelInfo* finished = data->getLevelInfoByID(15);
    finished->setStar(3);
    finished->setMaxScore(420);
    ASSERT_TRUE(finished->updateInfo());
    data->getLevelInfoByID(16)->setUnlocked(true);
    ASSERT_TRUE(data->getLevelInfoByID(16)->updateInfo());
    data->getWorldInfoByID(2)->setUnlocked(true);
    ASSERT_TRUE(data->getWorldInfoByID(2)->updateInfo());
    data->getLevelInfoByID(17)->setStar(2);  // changed but never stored

    // Level 15 was never unlocked in this case, so its flag stays 0: storing a result does not
    // open the level itself.
    EXPECT_EQ(shell("SELECT id, max_score, star, unlocked FROM levels WHERE id BETWEEN 15 AND 16;"),
              "15|420|3|0\n16|0|0|1\n");
    data = relaunch();
    // 3 and not 5: the 2 stars of level 17 were set in memory only and are gone after the
    // relaunch.
    EXPECT_EQ(data->getTotalStar(), 3);
    EXPECT_EQ(data->getLevelInfoByID(15)->getMaxScore(), 420);
    EXPECT_TRUE(data->getLevelInfoByID(16)->getUnlocked());
    EXPECT_TRUE(data->getWorldInfoByID(2)->getUnlocked());
}

// What a first launch killed half way (or an older version) left: every missing row is added,
// the rows that are there keep their values.
TEST_F(DataManagerTest, MissingStartingRowsAreAddedAndStoredRowsKept) {
    kbtest::makeDatabase(databasePath(),
                         "INSERT INTO worlds VALUES (1, 1), (2, 1);"
                         "INSERT INTO levels VALUES (1, 500, 0, 3, 1, 1), (2, 90, 0, 1, 1, 1);");
    DataManager* data = DataManager::getInstance();
    data->initData();
    EXPECT_EQ(data->getWorldNum(), 3);
    ASSERT_EQ(data->getLevelInfoList().size(), 45u);
    EXPECT_EQ(data->getLevelInfoList().back()->getWorldId(), 3);
    EXPECT_EQ(data->getTotalStar(), 4);
    EXPECT_TRUE(data->getWorldInfoByID(2)->getUnlocked());
    EXPECT_FALSE(data->getLevelInfoByID(3)->getUnlocked());
    // The two open levels are the stored ones, and world 2 keeps its 1 where seeding would have
    // given 0. The empty config table has received its starting row too.
    EXPECT_EQ(shell("SELECT count(*), max(id), sum(unlocked) FROM levels; SELECT * FROM worlds; SELECT * FROM config;"),
              "45|45|2\n1|1\n2|1\n3|0\n1|1|1|0\n");
}

// Two first launches at once used to store every row twice: each id counts once.
TEST_F(DataManagerTest, RowsStoredTwiceAreReadOnce) {
    std::string sql;
    for (int copy = 0; copy < 2; ++copy) {
        sql += "INSERT INTO worlds VALUES (1, 1), (2, 0), (3, 0);";
        // Level 7 has 2 stars in both copies, so a list that took each row would hold 90 levels
        // and a total of 4 instead of 2.
        for (int id = 1; id <= 45; ++id)
            sql += kb::formatString("INSERT INTO levels VALUES (%d, 0, 0, %d, %d, %d);", id, id == 7 ? 2 : 0,
                                    int(id == 1), (id - 1) / 15 + 1);
    }
    kbtest::makeDatabase(databasePath(), sql);
    DataManager* data = DataManager::getInstance();
    data->initData();
    EXPECT_EQ(data->getWorldNum(), 3);
    EXPECT_EQ(data->getLevelInfoList().size(), 45u);
    EXPECT_EQ(data->getLevelInfoListByWorldID(1).size(), 15u);
    EXPECT_EQ(data->getTotalStar(), 2);
}

// Worlds 2 and 3 have fixed thresholds; later ones ask for three stars on each of the fifteen
// levels in every world before them. World 4 needs 3 * 15 * 3 = 135, world 5 needs 4 * 15 * 3 =
// 180.
TEST_F(DataManagerTest, WorldsPastTheThirdNeedEveryStarBeforeThem) {
    kbtest::makeDatabase(databasePath(), "INSERT INTO worlds VALUES (1, 1), (2, 0), (3, 0), (4, 0), (5, 0);");
    DataManager* data = DataManager::getInstance();
    data->initData();
    ASSERT_EQ(data->getWorldNum(), 5);
    EXPECT_EQ(data->getWorldInfoByID(3)->getStarNeeded(), 63);
    EXPECT_EQ(data->getWorldInfoByID(4)->getStarNeeded(), 135);
    EXPECT_EQ(data->getWorldInfoByID(5)->getStarNeeded(), 180);
}

// When the tables cannot be read, the starting lists are still built in memory, with level 1 open,
// so the screens have something to show. No INSERT may follow, and the log has to name the failed
// read.
TEST_F(DataManagerTest, UnreadableTablesGiveSeededListsThatAreNotStored) {
    kbtest::makeDatabase(databasePath(), "DROP TABLE worlds; DROP TABLE levels;");
    kbtest::LogCapture log;
    DataManager* data = DataManager::getInstance();
    data->initData();
    EXPECT_EQ(data->getWorldNum(), 3);
    EXPECT_EQ(data->getLevelInfoList().size(), 45u);
    EXPECT_TRUE(data->getLevelInfoByID(1)->getUnlocked());
    EXPECT_FALSE(log.contains("INSERT INTO levels"));
    EXPECT_FALSE(log.contains("INSERT INTO worlds"));
    EXPECT_TRUE(log.contains("levels could not be read"));
}

}  // namespace
