// The three query calls and the records' own statements, against real files.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "TestEnvironment.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseQuery.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"

using namespace kobrisk;

namespace {

// Runs the query functions and the record classes against a real SQLite file, then checks the
// outcome from outside the records. SetUp gives each test the game schema with empty tables. A
// test then adds or drops what it needs, calls a query function or a record's own statement, and
// compares the file's content as read by shell() or the lines caught by a LogCapture. Rows come
// back through a parser object that turns each one into a record.
class DatabaseQueryTest : public kbtest::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // makeDatabase runs its SQL on whatever the file already holds, so the tests can call it
        // again to insert rows into this schema or drop one of its tables.
        kbtest::makeDatabase(databasePath(), kbtest::gameSchemaSql());
    }
    // Returns plain text: columns joined by "|", a newline after each row, and the results of
    // several statements one after the other.
    std::string shell(const std::string& sql) { return kbtest::sqliteShell(databasePath(), sql); }
};

TEST_F(DatabaseQueryTest, DatabaseNameIsTheWritableDirectoryAndGamedb) {
    EXPECT_EQ(getDatabaseName(), writableDir + "/gamedb");
}

TEST_F(DatabaseQueryTest, FirstConfigReadInsertsTheDefaultRowAndKeepsTheRecord) {
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->getTurnOnMusic());
    EXPECT_TRUE(config->getTurnOnSound());
    EXPECT_TRUE(config->getIsFirstTime());
    EXPECT_EQ(config->getMaxLevel(), 0);
    EXPECT_EQ(shell("SELECT * FROM config;"), "1|1|1|0\n");

    {
        // The capture starts after the first read, so a query logged here could only come from the
        // second getInstance(), which must hand back the kept record without touching the file.
        kbtest::LogCapture log;
        EXPECT_EQ(ConfigInfo::getInstance(), config);
        EXPECT_FALSE(log.contains("EXECUTE QUERY"));
    }
    kb::AutoreleasePool::getInstance().clear();  // the shared record outlives the frame
    config->setIsFirstTime(false);
    config->setMaxLevel(12);
    EXPECT_TRUE(config->updateConfigInfo());
    EXPECT_EQ(shell("SELECT * FROM config;"), "1|1|0|12\n");
}

TEST_F(DatabaseQueryTest, StoredConfigIsReadByColumnNameAndFlagsAreOnOnlyAtOne) {
    // Columns stored in another order than the query names them.
    kbtest::makeDatabase(databasePath(),
                         "DROP TABLE config; CREATE TABLE config (max_level INTEGER, is_first INTEGER, "
                         "on_sound INTEGER, on_music INTEGER); INSERT INTO config VALUES (30, 2, 1, -1);");
    // The stored row is max_level 30, is_first 2, on_sound 1, on_music -1. Taking the table's own
    // column order would put 30 into the music flag.
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->getTurnOnMusic());  // -1
    EXPECT_TRUE(config->getTurnOnSound());   // 1
    EXPECT_FALSE(config->getIsFirstTime());  // 2
    EXPECT_EQ(config->getMaxLevel(), 30);
    EXPECT_EQ(shell("SELECT count(*) FROM config;"), "1\n");  // nothing inserted
}

TEST_F(DatabaseQueryTest, LevelUnlockedFlagIsOnOnlyAtOne) {
    // The fifth column is the unlocked flag, here 0, 1, 2 and -1 for levels 1 to 4. A plain
    // nonzero test would open levels 3 and 4 as well.
    kbtest::makeDatabase(databasePath(),
                         "INSERT INTO levels VALUES (1, 0, 0, 0, 0, 1), (2, 0, 0, 0, 1, 1), "
                         "(3, 0, 0, 0, 2, 1), (4, 0, 0, 0, -1, 1);");
    LevelInfoParser parser;
    RecordArray rows = executeGetMultiRecord(LevelInfo::getSelectAllQuery(), parser);
    // Has to stop the test on a mismatch, because the loop indexes the four-element expected[] by
    // row number.
    ASSERT_EQ(rows.size(), 4u);
    const bool expected[] = {false, true, false, false};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(static_cast<LevelInfo*>(rows[i].get())->getUnlocked(), expected[i]) << "row " << i;
}

TEST_F(DatabaseQueryTest, ConfigUpdateRewritesEveryRow) {
    kbtest::makeDatabase(databasePath(), "INSERT INTO config VALUES (1, 1, 1, 3), (0, 0, 0, 9);");
    ConfigInfo* config = ConfigInfo::getInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getMaxLevel(), 3);  // the first row
    config->setTurnOnSound(false);
    // The update has no row filter: the record read from the first row overwrites both, so the
    // second row's 0|0|0|9 becomes 1|0|1|3. The delete below clears the whole table in the same
    // way.
    EXPECT_TRUE(config->updateConfigInfo());
    EXPECT_EQ(shell("SELECT * FROM config;"), "1|0|1|3\n1|0|1|3\n");
    EXPECT_TRUE(config->deleteConfigInfo());
    EXPECT_EQ(shell("SELECT count(*) FROM config;"), "0\n");
}

TEST_F(DatabaseQueryTest, QueryWithoutRowsGivesNullAndLogsOnlyTheQuery) {
    kbtest::LogCapture log;
    ConfigInfoParser parser;
    EXPECT_EQ(executeGetOneRecord(ConfigInfo::getSelectQuery(), parser), nullptr);
    // An empty result is not a failure, so nothing may follow the query's own line. The assertion
    // also guards the lines()[0] access.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "database: EXECUTE QUERY: SELECT on_music, on_sound, is_first, max_level FROM config");
}

TEST_F(DatabaseQueryTest, FailingStatementKeepsNothingOfItAndReportsFalse) {
    // Stored by an earlier call of its own, so this row must survive the rollback of the failing
    // one.
    LevelInfo::create(1)->insertInfo();
    // The first statement is valid and the second is not. Without a transaction around the whole
    // string, level 2 would stay in the table.
    const std::string sql = "INSERT INTO levels(id) VALUES (2); INSERT INTO nosuchtable VALUES (3)";
    kbtest::LogCapture log;
    EXPECT_FALSE(executeNonQuery(sql));
    EXPECT_EQ(shell("SELECT id FROM levels;"), "1\n");  // the first half was rolled back
    // One failure writes two lines with the same prefix: the SQL text, then SQLite's message.
    ASSERT_EQ(log.count("EXCEPTION EXECUTE NON QUERY: "), 2u);
    EXPECT_TRUE(log.contains("EXCEPTION EXECUTE NON QUERY: " + sql));
    EXPECT_TRUE(log.contains("EXCEPTION EXECUTE NON QUERY: no such table: nosuchtable"));
}

TEST_F(DatabaseQueryTest, FailedQueriesAreLoggedAndTold) {
    kbtest::makeDatabase(databasePath(), "DROP TABLE worlds;");
    kbtest::LogCapture log;
    WorldInfoParser worldParser;
    // Starts as true so that the check below proves the call wrote it. An empty array alone cannot
    // tell a failed query from a table without rows.
    bool ok = true;
    EXPECT_TRUE(executeGetMultiRecord(WorldInfo::getSelectAllQuery(), worldParser, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("EXCEPTION EXECUTE NON QUERY: SELECT * FROM worlds"));

    LevelInfoParser levelParser;
    // The level parser does not match the worlds table, but the statement fails before there is a
    // row to parse.
    EXPECT_EQ(executeGetOneRecord("SELECT * FROM worlds", levelParser), nullptr);
    EXPECT_TRUE(log.contains("EXCEPTION executeGetOneRecord: SELECT * FROM worlds"));
    EXPECT_TRUE(log.contains("EXCEPTION executeGetOneRecord: no such table: worlds"));
}

TEST_F(DatabaseQueryTest, ConfigThatCannotBeStoredFallsBackToDefaultsAndRetriesLater) {
    kbtest::makeDatabase(databasePath(), "DROP TABLE config;");
    ConfigInfo* fallback = ConfigInfo::getInstance();
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->getTurnOnSound());
    EXPECT_EQ(ConfigInfo::getInstance(), fallback);  // one fallback for the process, stable pointer

    kbtest::makeDatabase(databasePath(), ConfigInfo::getCreateTableQuery());
    // With the table back, this call tries the file again instead of settling for the fallback. It
    // returns a different object, so a pointer taken during the failure does not refer to the
    // stored settings.
    ConfigInfo* stored = ConfigInfo::getInstance();
    EXPECT_NE(stored, fallback);
    EXPECT_EQ(shell("SELECT * FROM config;"), "1|1|1|0\n");
}

TEST_F(DatabaseQueryTest, LevelAndWorldRecordsRoundTrip) {
    LevelInfo* level = LevelInfo::create(17);
    EXPECT_EQ(level->getMaxScore() + level->getStar() + level->getWorldId(), 0);
    EXPECT_FALSE(level->getUnlocked());
    level->setWorldId(2);
    ASSERT_TRUE(level->insertInfo());
    level->setMaxScore(830);
    level->setStar(3);
    level->setUnlocked(true);
    level->setLastestScore(12);
    ASSERT_TRUE(level->updateInfo());
    // Column order is id, best score, latest score, star, unlocked, world.
    EXPECT_EQ(shell("SELECT * FROM levels;"), "17|830|12|3|1|2\n");

    // The starting flag depends on the id: world 1 is created open, world 2 shut.
    EXPECT_TRUE(WorldInfo::create(1)->getUnlocked());
    WorldInfo* world = WorldInfo::create(2);
    EXPECT_FALSE(world->getUnlocked());
    ASSERT_TRUE(world->insertInfo());
    world->setUnlocked(true);
    world->setStarNeeded(27);  // not stored
    ASSERT_TRUE(world->updateInfo());
    EXPECT_EQ(shell("SELECT * FROM worlds;"), "2|1\n");

    LevelInfoParser parser;
    // The cast relies on the parser passed in, since LevelInfoParser is what decides the record's
    // real type. Level 17 is the table's only row, so the first record is that one.
    auto* read = static_cast<LevelInfo*>(executeGetOneRecord(LevelInfo::getSelectAllQuery(), parser));
    ASSERT_NE(read, nullptr);
    // The JSON text holds level, score and star, so those three are what is compared here.
    EXPECT_EQ(read->serializeJson(), level->serializeJson());

    EXPECT_TRUE(level->deleteLevelInfo());
    EXPECT_TRUE(world->deleteInfo());
    EXPECT_EQ(shell("SELECT count(*) FROM levels; SELECT count(*) FROM worlds;"), "0\n0\n");
}

TEST_F(DatabaseQueryTest, SerializedLevelText) {
    LevelInfo* level = LevelInfo::create(7);
    level->setMaxScore(1200);
    level->setStar(2);
    EXPECT_EQ(level->serializeJson(), "{\"level\":7, \"score\":1200, \"star\":2}");
}

TEST_F(DatabaseQueryTest, WorldLevelListIsKeptByReference) {
    // Held by a RefPtr because the pool is cleared further down, which would otherwise release the
    // world too.
    kb::RefPtr<WorldInfo> world = WorldInfo::create(1);
    LevelInfoList levels{LevelInfo::create(1), LevelInfo::create(2)};
    world->setLevels(levels);
    // The argument is a reference to the list being replaced. A setter that emptied its own list
    // before copying would lose both levels here.
    world->setLevels(world->getLevels());  // its own list: nothing changes
    // Dropping this list and then the pool's references leaves the world as the sole holder of the
    // two levels.
    levels.clear();
    kb::AutoreleasePool::getInstance().clear();
    ASSERT_EQ(world->getLevels().size(), 2u);
    EXPECT_EQ(world->getLevels()[1]->getLevelId(), 2);
}

}  // namespace
