// Preparing the database file at launch: first launches, later launches, the mend of an unusable
// file, and a process killed while it writes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>

#include "DataTestSupport.h"
#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/DatabaseCheck.h"
#include "data/DatabaseManager.h"
#include "data/DatabaseQuery.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"

using namespace kobrisk;

namespace {

// 2026-03-04 05:06:07 UTC
constexpr double kMendTime = 1772600767.0;

// Drives prepareDatabase() over the states a database file can be in at launch and checks both the
// path taken, through the captured log, and the file left behind. With no file it copies the
// prepared asset or, failing that, creates empty tables; a healthy file is left alone; an unusable
// one is moved aside and replaced; one with a damaged table is copied aside and mended. The clock
// is shared by the whole process and held at kMendTime, so the name of a kept file is known
// beforehand. A LogCapture has to exist before the prepare() it observes.
class DatabaseManagerTest : public kbtest::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        kb::Clock::set(std::make_shared<kb::VirtualClock>(kMendTime));
    }
    void TearDown() override {
        // The clock outlives the fixture, so a new virtual one replaces it; otherwise later tests
        // would still run at kMendTime.
        kb::Clock::set(std::make_shared<kb::VirtualClock>());
        DataTest::TearDown();
    }

    void prepare() { DatabaseManager::getInstance()->prepareDatabase(); }
    std::string shell(const std::string& sql) { return kbtest::sqliteShell(databasePath(), sql); }
    // The suffix is kMendTime written out as date and time, so the two have to change together.
    std::string keptName() const { return databasePath() + ".broken-20260304-050607"; }

    /// A database in the game's shape holding a level row for every id.
    void makeFullDatabase(const std::string& path) {
        // This config row differs from the starting row 1|1|1|0, so a test can tell a kept row
        // from a newly seeded one.
        std::string sql = kbtest::gameSchemaSql() + "INSERT INTO config VALUES (1, 0, 0, 7);";
        for (int id = 1; id <= 45; ++id)
            sql += kb::formatString("INSERT INTO levels VALUES (%d, 100, 0, 2, 1, %d);", id, (id - 1) / 15 + 1);
        kbtest::makeDatabase(path, sql);
    }
};

TEST_F(DatabaseManagerTest, FirstLaunchCopiesThePreparedDatabase) {
    makeFullDatabase(assetDatabasePath());
    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("database: Copy db OK"));
    // A copied file is used as it comes: no CREATE TABLE may run on it, and the bytes must equal
    // those of the asset.
    EXPECT_FALSE(log.contains("EXECUTE QUERY"));
    EXPECT_EQ(kbtest::readBytes(databasePath()), kbtest::readBytes(assetDatabasePath()));
}

TEST_F(DatabaseManagerTest, FirstLaunchWithoutTheAssetCreatesTheEmptyTablesInOrder) {
    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("database: Copy db FAILED"));
    std::vector<std::string> statements;
    // Lines are gathered in log order, so the indexes below also check the order in which the
    // tables are created.
    for (const auto& line : log.lines())
        if (line.find("EXECUTE QUERY: ") != std::string::npos) statements.push_back(line);
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_NE(statements[0].find("CREATE TABLE IF NOT EXISTS config (on_music INTEGER DEFAULT 1,"), std::string::npos);
    EXPECT_NE(statements[1].find("CREATE TABLE IF NOT EXISTS worlds ("), std::string::npos);
    EXPECT_NE(statements[2].find("CREATE TABLE IF NOT EXISTS levels ("), std::string::npos);

    // The log checks above work without the shell; only the checks on the file itself are skipped.
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    EXPECT_EQ(shell("SELECT name FROM sqlite_master ORDER BY rowid;"), "config\nworlds\nlevels\n");
    EXPECT_EQ(shell("SELECT count(*) FROM config; SELECT count(*) FROM worlds; SELECT count(*) FROM levels;"),
              "0\n0\n0\n");
    // Joining a name to a NULL default gives NULL, and group_concat leaves NULLs out, which is why
    // world_id is absent from the expected text.
    EXPECT_EQ(shell("SELECT group_concat(name || ':' || dflt_value, ',') FROM pragma_table_info('levels');"),
              "id:0,max_score:0,lastest_score:0,star:0,unlocked:0\n");  // world_id has no default
}

TEST_F(DatabaseManagerTest, HealthyFilesAreLeftExactlyAsTheyAre) {
    // Config may have its columns in any order, and levels may have extra ones after the known
    // six. Levels with its known columns moved is another matter: LevelsInAnotherOrder below
    // expects a rebuild.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"copied on an earlier launch", ""},
        {"config columns in another order",
         "DROP TABLE config; CREATE TABLE config (max_level INTEGER, "
         "on_music INTEGER, is_first INTEGER, on_sound INTEGER);"},
        {"a later column after ours", "ALTER TABLE levels ADD COLUMN best_time INTEGER;"},
    };
    for (const auto& [name, change] : files) {
        SCOPED_TRACE(name);
        // makeDatabase() opens a file that is already there, so the one from the previous round
        // has to go first.
        std::remove(databasePath().c_str());
        makeFullDatabase(databasePath());
        if (!change.empty()) kbtest::makeDatabase(databasePath(), change);
        std::string before = kbtest::readBytes(databasePath());
        kbtest::LogCapture log;
        prepare();
        EXPECT_TRUE(log.contains("database: DB exist"));
        EXPECT_FALSE(log.contains("EXECUTE QUERY"));
        EXPECT_EQ(kbtest::readBytes(databasePath()), before);
        EXPECT_FALSE(kbtest::fileExists(keptName()));
    }
}

struct BrokenFile {
    // Also becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Builds the broken file at the path.
    void (*make)(const std::string& path);
};

// SQLite knows its files by their first bytes, so text at the end of filler is refused as soon as
// it is read.
void garbage(const std::string& path) { kbtest::writeBytes(path, std::string(3000, '\x5a') + "not a database"); }
// SQLite itself opens a zero-length file as a valid empty database, so the check has to find it
// unusable by other means than an SQLite error.
void emptyFile(const std::string& path) { kbtest::writeBytes(path, ""); }
// A sound SQLite file with none of the three tables is replaced as a whole, unlike one that lacks
// a single table, which is mended in place.
void noGameTables(const std::string& path) { kbtest::makeDatabase(path, "CREATE TABLE notes (text TEXT);"); }
// The 400 rows make the file longer than three pages of 4096 bytes. The cut keeps the header but
// falls inside a page: 20480 bytes would become 10340, two and a half pages.
void truncated(const std::string& path) {
    std::string sql = kbtest::gameSchemaSql();
    for (int id = 1; id <= 400; ++id)
        sql += kb::formatString("INSERT INTO levels VALUES (%d, %d, 0, 2, 1, 1);", id, id * 7);
    kbtest::makeDatabase(path, sql);
    std::string bytes = kbtest::readBytes(path);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    kbtest::writeBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
}
// A journal left next to the broken file would be taken by SQLite as belonging to the fresh one,
// so the mend has to remove it as well.
void garbageWithJournal(const std::string& path) {
    garbage(path);
    kbtest::writeBytes(path + "-journal", std::string(1024, '\x01'));
}

// GoogleTest finds this by argument type and prints the name in messages, in place of the raw
// bytes of the struct.
void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

class DatabaseMendTest : public DatabaseManagerTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(DatabaseMendTest, UnusableFileIsKeptAsideAndAFreshOnePrepared) {
    GetParam().make(databasePath());
    // Read before prepare(), which puts another file at this path; the kept file must match these
    // bytes exactly.
    std::string brokenBytes = kbtest::readBytes(databasePath());
    EXPECT_TRUE(checkDatabaseFile(databasePath()).unusable()) << checkDatabaseFile(databasePath()).description;

    kbtest::LogCapture log;
    prepare();
    EXPECT_FALSE(log.contains("DB exist"));
    EXPECT_TRUE(log.contains("kept as \"" + keptName() + "\""));
    // No asset is laid out in this test, so the fresh file comes from the CREATE TABLE path.
    EXPECT_TRUE(log.contains("Copy db FAILED"));
    EXPECT_EQ(kbtest::readBytes(keptName()), brokenBytes);
    EXPECT_TRUE(checkDatabaseFile(databasePath()).usable());
    EXPECT_FALSE(kbtest::fileExists(databasePath() + "-journal"));

    // Progress written now survives the next launch.
    ASSERT_TRUE(LevelInfo::create(1)->insertInfo());
    kbtest::LogCapture next;
    prepare();
    EXPECT_TRUE(next.contains("DB exist"));
    EXPECT_EQ(shell("SELECT id FROM levels;"), "1\n");
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseMendTest,
                         ::testing::Values(BrokenFile{"Garbage", garbage}, BrokenFile{"Empty", emptyFile},
                                           BrokenFile{"NoGameTables", noGameTables}, BrokenFile{"Truncated", truncated},
                                           BrokenFile{"GarbageWithJournal", garbageWithJournal}),
                         [](const auto& test) { return std::string(test.param.name); });

// A sound file with one table missing or misshapen: a copy goes aside, that table is rebuilt
// with whatever rows and columns it still has, the others are not touched, and the next launch
// has every starting row once.
struct DamagedShape {
    const char* name;
    // SQL run right after the sound rows have been inserted, so it damages a full database.
    const char* damage;
    /// levels: count, sum(max_score), sum(star), sum(unlocked), sum(world_id); worlds' flags; the config row.
    const char* after;
    // Whether a copy is expected beside the database. It is false only for the case that has odd
    // values but intact columns, where nothing is rebuilt.
    bool keptAside;
};

void PrintTo(const DamagedShape& shape, std::ostream* out) { *out << shape.name; }

class DatabaseShapeTest : public DatabaseManagerTest, public ::testing::WithParamInterface<DamagedShape> {};

TEST_P(DatabaseShapeTest, OnlyTheDamagedTableIsRebuilt) {
    std::string sql = kbtest::gameSchemaSql() +
                      "INSERT INTO config VALUES (1, 0, 0, 7);"
                      "INSERT INTO worlds VALUES (1, 1), (2, 1), (3, 0);";
    // Undamaged, the levels add up to 45 * 100 = 4500 points, 45 * 2 = 90 stars, 45 unlocked flags
    // and 15 * (1 + 2 + 3) = 90 for world_id. The expected texts below depart from these sums only
    // where the damage lost something.
    for (int id = 1; id <= 45; ++id)
        sql += kb::formatString("INSERT INTO levels VALUES (%d, 100, 0, 2, 1, %d);", id, (id - 1) / 15 + 1);
    kbtest::makeDatabase(databasePath(), sql + GetParam().damage);

    kbtest::LogCapture log;
    prepare();
    // Starting rows that are still missing after the mend are added by this load, so the expected
    // text describes the file after both steps.
    DataManager::getInstance()->initData();
    EXPECT_EQ(DataManager::getInstance()->getLevelInfoList().size(), 45u);
    EXPECT_EQ(DataManager::getInstance()->getWorldNum(), 3);
    EXPECT_EQ(DataManager::getInstance()->getLevelInfoListByWorldID(2).size(), 15u);
    EXPECT_EQ(kbtest::fileExists(keptName()), GetParam().keptAside);
    EXPECT_EQ(checkDatabaseFile(databasePath()).status, DatabaseCheckResult::Status::Usable);
    EXPECT_EQ(shell("SELECT count(*), sum(max_score), sum(star), sum(unlocked), sum(world_id) FROM levels;"
                    "SELECT group_concat(unlocked, ',') FROM (SELECT unlocked FROM worlds ORDER BY id);"
                    "SELECT * FROM config;"),
              GetParam().after);
    // The copy is taken of a file whose shape was wrong but whose pages were intact, so it must
    // still pass SQLite's own check.
    if (GetParam().keptAside) {
        EXPECT_EQ(kbtest::sqliteShell(keptName(), "PRAGMA quick_check;"), "ok\n");
    }
}

// The argument has to be a string literal, since it is joined to its neighbours at compile time.
// CREATE TABLE AS keeps only the listed columns, in the listed order, so the macro serves both to
// drop a column and to move one.
#define LEVELS_WITHOUT(columns) \
    "CREATE TABLE l2 AS SELECT " columns " FROM levels; DROP TABLE levels; ALTER TABLE l2 RENAME TO levels;"

// A lost column falls back to starting values: no stars, only level 1 open, world_id worked out
// again from the id. Without ids the rows cannot be matched to levels, so the scores and stars go
// as well. In WrongTypes the sums come from SQLite: 4500 - 100 + 2.5 = 4402.5; 'abc' counts as 0
// and turns the star sum into the real number 88.0; level 40 with a NULL world takes 3 from 90 and
// leaves 87.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DatabaseShapeTest,
    ::testing::Values(
        DamagedShape{"ConfigMissing", "DROP TABLE config;", "45|4500|90|45|90\n1,1,0\n1|1|1|0\n", true},
        DamagedShape{"WorldsMissing", "DROP TABLE worlds;", "45|4500|90|45|90\n1,0,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsMissing", "DROP TABLE levels;", "45|0|0|1|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsWithoutStar", LEVELS_WITHOUT("id, max_score, lastest_score, unlocked, world_id"),
                     "45|4500|0|45|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsWithoutWorldId", LEVELS_WITHOUT("id, max_score, lastest_score, star, unlocked"),
                     "45|4500|90|45|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsWithoutUnlocked", LEVELS_WITHOUT("id, max_score, lastest_score, star, world_id"),
                     "45|4500|90|1|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsWithoutId", LEVELS_WITHOUT("max_score, lastest_score, star, unlocked, world_id"),
                     "45|0|0|1|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"LevelsInAnotherOrder", LEVELS_WITHOUT("id, star, max_score, lastest_score, unlocked, world_id"),
                     "45|4500|90|45|90\n1,1,0\n1|0|0|7\n", true},
        DamagedShape{"WorldsWithoutUnlocked",
                     "CREATE TABLE w2 AS SELECT id FROM worlds; DROP TABLE worlds; ALTER TABLE w2 RENAME TO worlds;",
                     "45|4500|90|45|90\n1,0,0\n1|0|0|7\n", true},
        DamagedShape{"ConfigWithoutMaxLevel",
                     "CREATE TABLE c2 AS SELECT on_music, on_sound, is_first FROM config; DROP TABLE config;"
                     "ALTER TABLE c2 RENAME TO config;",
                     "45|4500|90|45|90\n1,1,0\n1|0|0|1\n", true},
        DamagedShape{"WorldsAsAView",
                     "ALTER TABLE worlds RENAME TO old_worlds; CREATE VIEW worlds AS SELECT * FROM old_worlds;",
                     "45|4500|90|45|90\n1,0,0\n1|0|0|7\n", true},
        // Values of the wrong type are read as numbers where they are; nothing is rebuilt.
        DamagedShape{"WrongTypes",
                     "UPDATE levels SET star = 'abc' WHERE id = 1; UPDATE levels SET max_score = 2.5 WHERE id = 2;"
                     "UPDATE levels SET world_id = NULL WHERE id = 40; UPDATE config SET max_level = 'seven';",
                     "45|4402.5|88.0|45|87\n1,1,0\n1|0|0|seven\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DatabaseManagerTest, MendCopiesThePreparedDatabaseAndKeepsEveryBrokenFile) {
    makeFullDatabase(assetDatabasePath());
    garbage(databasePath());
    prepare();
    EXPECT_EQ(kbtest::readBytes(databasePath()), kbtest::readBytes(assetDatabasePath()));

    // Broken again in the same second: the first kept file is not overwritten.
    garbage(databasePath());
    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("Copy db OK"));
    EXPECT_TRUE(kbtest::fileExists(keptName()));
    // The clock stands still, so both mends arrive at the same name and the second file has to
    // take a numbered one.
    EXPECT_TRUE(kbtest::fileExists(keptName() + "-2"));
}

// Copying the bytes is not enough: the asset has to pass the check too. If it does not, the empty
// tables are created as though there were no asset.
TEST_F(DatabaseManagerTest, UnusablePreparedDatabaseCountsAsAFailedCopy) {
    garbage(assetDatabasePath());
    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("Copy db FAILED"));
    EXPECT_FALSE(log.contains("Copy db OK"));
    EXPECT_TRUE(checkDatabaseFile(databasePath()).usable());
}

// Another copy of the game in the middle of a write: the file cannot be read, which says nothing
// about its health, so it stays where it is.
TEST_F(DatabaseManagerTest, FileLockedByAnotherWriterIsLeftAlone) {
    prepare();
    ASSERT_TRUE(LevelInfo::create(1)->insertInfo());
    // A second connection holding an exclusive lock keeps even readers out, so the check gets an
    // error about the lock and none about the contents.
    SQLite::Database other(databasePath(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("could not check the database"));
    EXPECT_TRUE(log.contains("DB exist"));
    // The lock has to be released before the shell can read the row below.
    other.exec("ROLLBACK");
    EXPECT_FALSE(kbtest::fileExists(keptName()));
    EXPECT_EQ(shell("SELECT id FROM levels;"), "1\n");
}

TEST_F(DatabaseManagerTest, VersionSettingDefaultsToOne) {
    EXPECT_EQ(DatabaseManager::getInstance()->getDatabaseVersion(), 1);
}

// A child streams score updates to one level, reporting each commit, and is killed somewhere in
// the stream. The file must pass the integrity check and hold the last reported score, or the
// one after it when the kill came between commit and report.
TEST_F(DatabaseManagerTest, ProcessKilledInAStreamOfUpdatesLeavesTheLastCommittedState) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    prepare();
    ASSERT_TRUE(LevelInfo::create(1)->insertInfo());
    // The score in the file, carried from round to round. Each child starts one above it, so
    // scores only rise and a report from an earlier round cannot pass for a new one.
    int stored = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int from = stored;
        // Round 0 kills right after the 10th report, round 11 waits for 21 reports and another 11
        // * 173 = 1903 microseconds.
        int reported = kbtest::runAndKill(
            [from](int fd) {
                LevelInfo* level = LevelInfo::create(1);
                for (int score = from + 1;; ++score) {
                    level->setMaxScore(score);
                    level->setStar(score % 4);
                    // _exit() ends the child at once, without running the exit handlers and test
                    // teardown it inherited from the parent.
                    if (!level->updateInfo()) _exit(2);
                    // Sent only after updateInfo() has succeeded, so a score that was reported is
                    // already committed.
                    kbtest::report(fd, score);
                }
            },
            10 + round, round * 173);  // spread the kill over the phases of an update
        // Also catches a child that failed early: without a report the result is 0, which is never
        // above the stored score.
        ASSERT_GT(reported, stored);

        kbtest::LogCapture log;
        prepare();
        EXPECT_TRUE(log.contains("DB exist"));
        EXPECT_FALSE(kbtest::fileExists(keptName()));
        EXPECT_EQ(shell("PRAGMA integrity_check;"), "ok\n");
        std::string row = shell("SELECT max_score, star FROM levels;");
        // stoi() stops at the first character that is not a digit, so "57|1" gives 57.
        stored = std::stoi(row);
        EXPECT_TRUE(stored == reported || stored == reported + 1) << "reported " << reported << ", stored " << row;
        // Score and star go out in the same update. With 57 stored the row must read 57|1, since
        // 57 % 4 = 1; any other star would mean half an update.
        EXPECT_EQ(row, kb::formatString("%d|%d\n", stored, stored % 4));
    }
}

// A statement big enough to spill into the database file before it commits, killed half way:
// the next launch rolls it back from the journal and the player's row is as it was.
TEST_F(DatabaseManagerTest, ProcessKilledInTheMiddleOfABigWriteIsRolledBack) {
    if (!kbtest::haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
    prepare();
    LevelInfo* level = LevelInfo::create(1);
    level->setMaxScore(777);
    ASSERT_TRUE(level->insertInfo());
    kbtest::runAndKill(
        [](int fd) {
            // Sent before the write starts: it tells the parent to begin its wait of 100000
            // microseconds, so that the kill lands inside the statement.
            kbtest::report(fd, 1);
            // One statement is one transaction, so its three million rows stay or go together. The
            // ids start at 1001, well clear of the player's row with id 1.
            executeNonQuery(
                "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000000) "
                "INSERT INTO levels(id, max_score, world_id) SELECT 1000 + x, x, 9 FROM n");
            // Reached only when the statement ends before the kill.
            kbtest::report(fd, 2);
        },
        1, 100000);
    // SQLite removes the journal on commit, so finding it here shows that the write was cut off
    // and that there is something to roll back.
    ASSERT_TRUE(kbtest::fileExists(databasePath() + "-journal")) << "the kill came after the write";

    kbtest::LogCapture log;
    prepare();
    EXPECT_TRUE(log.contains("DB exist"));
    EXPECT_EQ(shell("PRAGMA integrity_check;"), "ok\n");
    // The whole table is read, so a single row left over from the big insert would show up here as
    // well as a change to the player's own.
    EXPECT_EQ(shell("SELECT * FROM levels;"), "1|777|0|0|0|0\n");
    // A journal the kill left before it held anything is ignored by SQLite and goes with the next write.
    level->setStar(1);
    ASSERT_TRUE(level->updateInfo());
    EXPECT_FALSE(kbtest::fileExists(databasePath() + "-journal"));
    EXPECT_EQ(shell("SELECT * FROM levels;"), "1|777|0|1|0|0\n");
}

}  // namespace
