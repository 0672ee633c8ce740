// The data assets: "sync_assets/world.json" (kunai per level), the prepared "database/gamedb"
// and the two TTF fonts.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

#include "KunaiTable.h"
#include "TestEnvironment.h"

namespace {

// Returns the raw bytes, or an empty string if the file cannot be opened; the parse and size
// checks of the callers then fail.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory configured at compile time takes precedence over the build tree's assets.
std::string assetPath(const std::string& name) {
#ifdef KOBRISK_ASSET_DIR_PATH
    return std::string(KOBRISK_ASSET_DIR_PATH) + "/" + name;
#else
    return kbtest::buildDir() + "/assets/" + name;
#endif
}

// --- world.json ---

TEST(WorldJson, HasOneEntryPerLevelWithTheWorldTheGameLooksUp) {
    const std::string text = readText(assetPath("sync_assets/world.json"));
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 45u);
    std::set<int> levels;
    for (const rapidjson::Value& entry : doc.GetArray()) {
        ASSERT_TRUE(entry.IsObject());
        // The type is checked along with the presence, because GetInt() asserts on a value that is
        // not an int.
        ASSERT_TRUE(entry.HasMember("world") && entry["world"].IsInt());
        ASSERT_TRUE(entry.HasMember("level") && entry["level"].IsInt());
        ASSERT_TRUE(entry.HasMember("kunainumber") && entry["kunainumber"].IsInt());
        const int level = entry["level"].GetInt();
        // The game finds an entry under world × 1000 + level with the level's own world.
        EXPECT_EQ(entry["world"].GetInt(), (level - 1) / 15 + 1) << "level " << level;
        EXPECT_GE(entry["kunainumber"].GetInt(), 0);
        levels.insert(level);
    }
    // 45 distinct whole numbers with least 1 and greatest 45 can only be 1 to 45, so no level is
    // missing or doubled. The order of the entries is left open.
    EXPECT_EQ(levels.size(), 45u);
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 45);
}

TEST(WorldJson, CarriesTheEditableTable) {
    const kbdata::KunaiTable table =
        kbdata::parseKunaiTable(readText(kbtest::sourceDir() + "/assets/data/kunai.txt"), "kunai.txt");
    // The message after << is evaluated only on failure, when errors is not empty, so front() is
    // valid there.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    // Compares the text exactly, so spacing and entry order matter as well as values. After an
    // edit to kunai.txt the JSON has to be generated again.
    EXPECT_EQ(readText(assetPath("sync_assets/world.json")), kbdata::toWorldJson(table.entries));
}

// One table text with its expected outcome. level is the entry to look at and need not occur in
// the text: the out-of-range case looks at 45.
struct KunaiCase {
    const char* text;
    int level;
    int kunai;
    size_t errors;
};

// GoogleTest finds this overload by itself and uses it to describe the parameter in its output.
void PrintTo(const KunaiCase& c, std::ostream* os) { *os << "level " << c.level << " gets " << c.kunai; }

class KunaiTableLine : public testing::TestWithParam<KunaiCase> {};

TEST_P(KunaiTableLine, SetsOrSkips) {
    const KunaiCase& c = GetParam();
    const kbdata::KunaiTable table = kbdata::parseKunaiTable(c.text, "k.txt");
    // The table is complete whatever the text holds, even an empty one, and this must be true
    // before it is indexed by level - 1.
    ASSERT_EQ(table.entries.size(), 45u);
    EXPECT_EQ(table.entries[c.level - 1].kunainumber, c.kunai);
    EXPECT_EQ(table.entries[c.level - 1].world, kbdata::worldOfLevel(c.level));
    EXPECT_EQ(table.errors.size(), c.errors);
}

// A rejected line adds one error and leaves the entry as it was. The three bad lines for level 5
// thus give 3 errors and the default 10, while the repeated line for level 30 gives 1 error and
// keeps the 2.
INSTANTIATE_TEST_SUITE_P(Cases, KunaiTableLine,
                         testing::Values(KunaiCase{"17 5\n", 17, 5, 0},                 // world 2
                                         KunaiCase{"", 16, 10, 0},                      // left out: default
                                         KunaiCase{"# 3 4\n  3 0  # none\n", 3, 0, 0},  // comments
                                         KunaiCase{"30 2\n30 7\n", 30, 2, 1},           // first line wins
                                         KunaiCase{"46 3\n0 3\n", 45, 10, 2},           // out of range
                                         KunaiCase{"5 -1\n5 x\n5 1 2\n", 5, 10, 3}));   // bad values

// --- database/gamedb ---

struct Column {
    std::string name, type, defaultValue;
};

// A table that does not exist yields no rows, so the caller sees an empty list and fails on the
// column count.
std::vector<Column> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<Column> columns;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        // The text is copied at once, as SQLite may reuse the buffer on the next step. SQL NULL,
        // meaning a column without a default, becomes "(none)" and so differs from an empty
        // default.
        const auto text = [stmt](int i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("(none)");
        };
        // In a table_info row, 1 is the column's name, 2 its declared type and 4 its default
        // value.
        columns.push_back({text(1), text(2), text(4)});
    }
    sqlite3_finalize(stmt);
    return columns;
}

// Returns -1 when the query cannot be prepared or run, a value no COUNT(*) can give, so a broken
// query is not mistaken for zero rows.
int countOf(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}

class GameDb : public testing::Test {
protected:
    void SetUp() override {
        // Opening read-only makes a missing file an error instead of creating an empty database,
        // and keeps the tests from changing the asset they check.
        ASSERT_EQ(sqlite3_open_v2(assetPath("database/gamedb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    // Runs even when SetUp failed; closing a null handle does nothing.
    void TearDown() override { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

TEST_F(GameDb, HasTheThreeTablesWithTheirColumnsInOrder) {
    // levels and worlds are read by column position, so the order is part of the contract.
    const std::vector<std::pair<std::string, std::vector<Column>>> expected = {
        {"config",
         {{"on_music", "INTEGER", "1"},
          {"on_sound", "INTEGER", "1"},
          {"is_first", "INTEGER", "1"},
          {"max_level", "INTEGER", "1"}}},
        {"levels",
         {{"id", "INTEGER", "0"},
          {"max_score", "INTEGER", "0"},
          {"lastest_score", "INTEGER", "0"},
          {"star", "INTEGER", "0"},
          {"unlocked", "INTEGER", "0"},
          {"world_id", "INTEGER", "(none)"}}},
        {"worlds", {{"id", "INTEGER", "0"}, {"unlocked", "INTEGER", "0"}}},
    };
    for (const auto& [table, columns] : expected) {
        const std::vector<Column> actual = columnsOf(db, table);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(actual.size(), columns.size()) << table;
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(actual[i].name, columns[i].name) << table << " column " << i;
            EXPECT_EQ(actual[i].type, columns[i].type) << table << "." << columns[i].name;
            EXPECT_EQ(actual[i].defaultValue, columns[i].defaultValue) << table << "." << columns[i].name;
        }
    }
    // Shipped with the starting rows, so that a first launch has nothing to write.
    EXPECT_EQ(countOf(db,
                      "SELECT COUNT(*) FROM config WHERE on_music = 1 AND on_sound = 1 AND is_first = 1 AND "
                      "max_level = 0"),
              1);
    // Together with the check above, this shows that the row with the starting values is the only
    // one.
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM config"), 1);
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM worlds"), 3);
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM worlds WHERE unlocked = 1 AND id = 1"), 1);
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM levels"), 45);
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM levels WHERE unlocked = 1"), 1);
    // One row is unlocked and one unlocked row has id 1, so the first level is the open one.
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM levels WHERE unlocked = 1 AND id = 1"), 1);
    EXPECT_EQ(countOf(db,
                      "SELECT COUNT(*) FROM levels WHERE world_id = (id - 1) / 15 + 1 AND max_score = 0 AND "
                      "lastest_score = 0 AND star = 0"),
              45);
    // No keys, indexes or other objects.
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM sqlite_master"), 3);
}

TEST(GameDbGenerator, SameRunGivesTheSameBytes) {
#ifndef KOBRISK_DATAGEN_PATH
    GTEST_SKIP() << "generator path not configured";
#else
    const std::string dir = kbtest::makeTempDir("kobrisk-datagen");
    for (const char* name : {"a", "b"}) {
        // The quotes keep paths with spaces in one piece for the shell.
        const std::string command = std::string("\"") + KOBRISK_DATAGEN_PATH + "\" gamedb \"" + dir + "/" + name + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::string first = readText(dir + "/a");
    // Two empty files would compare as equal, so the content is checked first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readText(dir + "/b"));
    // Ties the installed database to the generator: one made by other means, or by an older
    // generator with different output, fails here.
    EXPECT_EQ(first, readText(assetPath("database/gamedb")));
#endif
}

// --- fonts ---

TEST(Fonts, BothTrueTypeFilesAreInstalledUnderTheirGameNames) {
    for (const char* name : {"font_ttf/gautamib.ttf", "font_ttf/BerlinSansFBDemi-Bold.ttf"}) {
        const std::string bytes = readText(assetPath(name));
        ASSERT_GT(bytes.size(), 10000u) << name;
        // The length 4 has to be given because the signature starts with a zero byte; without it
        // the string would end there and be empty.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4)) << name << " is not a TrueType font";
    }
}

}  // namespace
