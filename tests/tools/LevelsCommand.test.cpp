// kobrisk-levels on small generated levels: what the game's own reader makes of them, under "map".
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "MapFixture.h"

namespace {

struct CommandResult {
    // Stays -1 when the command could not be started or did not end by a normal exit, which keeps
    // those apart from the real exit codes 0 to 255.
    int status = -1;
    std::string out;
};

CommandResult runLevels(const std::string& arguments) {
    CommandResult result;
    // Only the command's own path is quoted here, so callers quote their arguments where needed.
    // Error output is dropped to leave nothing but the JSON in the result.
    std::string command = std::string("'") + KOBRISK_LEVELS_COMMAND + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // pclose waits for the command to end and returns a wait status, not the exit code, so it has
    // to be unpacked with the macros below.
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A kind that does not occur may be absent from the report, so a missing key reads as 0. The
// "Depth" row of the expected table relies on this.
int count(const rapidjson::Value& object, const char* key) { return object.HasMember(key) ? object[key].GetInt() : 0; }

/// Every kind once or more; three start tiles and two "Complete" tiles (one on the wrong layer),
/// invisible rocks far off the first screen, background tiles, and each kind of region.
std::string mixedLevel() {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.tile('P', {"Pizza", {}, {}, {}});
    b.tile('M', {"Mutagen", {}, {}, {}});
    b.tile('Y', {"DummyPanda", {}, {}, {}});
    b.tile('K', {"Spike", {{"MoveDirection", "Up"}}, {}, {{"Timer", 2.0f}}});
    // Rows are written from the top down, while the report counts them from 0 at the bottom: the
    // last string here is row 0.
    b.layer("Terrain", {"........I.",  //
                        ".........I",  //
                        "..R..r....",  //
                        "..R.W.D.CT",  //
                        "GGGGGGGGGG"});
    // The start tiles stand at column 1 (twice) and column 3, so the choice between columns and
    // the choice within one column are both put to the test.
    b.layer("Player", {"..........",  //
                       ".S........",  //
                       ".S........",  //
                       "...S...C..",  //
                       ".........."});
    b.layer("Bonus", {"", "", "", "....P.M...", ""});
    b.layer("Enemy", {"", "", "", ".....Y...K", ""});
    b.layer("Terrain_bg", {"GG........", "", "", "", ""});
    b.platformRect(0, 0, 10, 1);
    b.platformRect(3, 3, 2, 1, "Ledge");
    b.platformLine(5, 1, {{0, 0}, {2, 1}, {4, 0}});
    b.deathLine(0, 0.25f, {{0, 0}, {3, 0}});
    b.deathLine(6, 0.25f, {{0, 0}, {1, 0.5f}});
    return b.write();
}

TEST(LevelsCommand, ReportsWhatTheMapReaderFinds) {
    const std::string mixed = mixedLevel();
    // "Complete" only on the terrain layer, and no start tile: neither search finds anything.
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.layer("Terrain", {"....", "..C.", "GGGG"});
    const std::string noFinish = b.write("Level2.tmx");
    const std::string missing = "/no/such/Level9.tmx";

    CommandResult result = runLevels("'" + mixed + "' '" + noFinish + "' " + missing);
    // The exit code reports the unreadable third file, yet the output must still be a full
    // document with an entry for each path, in the order given.
    EXPECT_EQ(result.status, 1) << "one file could not be read";
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(result.out.c_str()).HasParseError()) << result.out;
    ASSERT_TRUE(document.IsArray());
    ASSERT_EQ(document.Size(), 3u);

    const rapidjson::Value& map = document[0]["map"];
    ASSERT_TRUE(map["loaded"].GetBool()) << result.out;
    EXPECT_EQ(map["columns"].GetInt(), 10);
    EXPECT_EQ(map["rows"].GetInt(), 5);
    const rapidjson::Value& objects = map["objects"];
    const struct {
        const char* kind;
        int n;
    } expected[] = {
        {"Ground", 10},  // the background tiles are built, not recorded
        {"Rock", 2},     // the one without "ImageIndex" gives nothing
        {"WeakRock", 1},   {"Depth", 0},     {"Tutorial", 1}, {"Complete", 2},  // the end-point records of both layers
        {"StartPoint", 3}, {"Invisible", 2}, {"Pizza", 1},    {"Mutagen", 1},  {"DummyPanda", 1}, {"Spike", 1},
    };
    int total = 0;
    for (const auto& e : expected) {
        EXPECT_EQ(count(objects, e.kind), e.n) << e.kind;
        total += e.n;
    }
    // The table has 12 kinds, and "Depth" with its 0 is not a member, which leaves 11.
    EXPECT_EQ(static_cast<int>(objects.MemberCount()), 11) << "no other kinds";
    EXPECT_EQ(map["invisibleRocks"].GetInt(), 2);
    // The expected counts add up to 25. The two invisible rocks are counted as objects but not as
    // records, so 23 remain.
    EXPECT_EQ(map["records"].GetInt(), total - 2);
    EXPECT_EQ(map["builtAtLoad"].GetInt(), 4) << "two invisible rocks and two background tiles";

    // The leftmost column wins, and within it the lower tile.
    EXPECT_TRUE(map["start"]["found"].GetBool());
    // The candidates are (1, 3), (1, 2) and (3, 1), counted from the bottom. Column 1 beats column
    // 3, and row 2 is the lower of its two tiles.
    EXPECT_EQ(map["start"]["column"].GetInt(), 1);
    EXPECT_EQ(map["start"]["row"].GetInt(), 2);
    EXPECT_TRUE(map["finish"]["found"].GetBool());
    EXPECT_EQ(map["finish"]["column"].GetInt(), 7);
    // The player layer's "C" is in the fourth of five strings, so its row is 5 - 1 - 3 = 1.
    EXPECT_EQ(map["finish"]["row"].GetInt(), 1);

    EXPECT_EQ(map["platforms"]["count"].GetInt(), 3);
    EXPECT_EQ(count(map["platforms"]["byFixtureType"], "rectangle"), 1);
    EXPECT_EQ(count(map["platforms"]["byFixtureType"], "typedRectangle"), 1);
    EXPECT_EQ(count(map["platforms"]["byFixtureType"], "polyline"), 1);
    EXPECT_EQ(map["death"]["count"].GetInt(), 2);
    EXPECT_EQ(count(map["death"]["byFixtureType"], "polyline"), 2);

    const rapidjson::Value& second = document[1]["map"];
    ASSERT_TRUE(second["loaded"].GetBool());
    EXPECT_FALSE(second["start"]["found"].GetBool());
    EXPECT_FALSE(second["finish"]["found"].GetBool()) << "\"Complete\" on the terrain layer is no finish";
    EXPECT_EQ(count(second["objects"], "Complete"), 1);
    EXPECT_EQ(second["platforms"]["count"].GetInt(), 0);

    const rapidjson::Value& third = document[2];
    EXPECT_TRUE(third.HasMember("error"));
    // An unreadable file still gets a "map" object, so a reader of the report can test "loaded"
    // without looking for "error" first.
    EXPECT_FALSE(third["map"]["loaded"].GetBool());
    int mapLines = 0;
    for (const auto& line : third["map"]["messages"].GetArray()) {
        const std::string text = line.GetString();
        // rfind with position 0 can match only at the start, so this keeps just the lines that
        // begin with "map: ".
        if (text.rfind("map: ", 0) != 0) continue;  // the tile-map reader's own line
        ++mapLines;
        EXPECT_NE(text.find(missing), std::string::npos) << "the map's line names the file: " << text;
    }
    EXPECT_EQ(mapLines, 1);
}

}  // namespace
