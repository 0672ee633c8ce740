// kobrisk-sim --campaign as a process over the solutions in the tree
// (assets/levels/solutions/LevelN.script): all 45 levels through the game's own screens on a
// fresh data folder, in one process and split in two processes on one folder. Every level must
// end as the same script ends when the level is played alone with --level, and the progress
// must then be the whole game at three stars.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "TestEnvironment.h"

namespace {

constexpr int kLevels = 45;
// g++ says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif
/// The campaign's own limit per level; the alone runs get the same.
constexpr int kFramesPerLevel = 30000;

struct SimRun {
    int status = -1;
    std::vector<std::string> lines;  // stdout
    std::string errors;              // stderr
};

SimRun runSim(const std::string& args) {
    const std::string errFile = kbtest::makeTempDir("kobrisk-campaign-err") + "/stderr.txt";
    const std::string command =
        std::string(KOBRISK_SIM_PATH) + " --assets " + KOBRISK_DEFAULT_ASSET_DIR + " " + args + " 2>" + errFile;
    SimRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    if (FILE* e = std::fopen(errFile.c_str(), "r")) {
        while (size_t n = fread(buffer, 1, sizeof(buffer), e)) run.errors.append(buffer, n);
        std::fclose(e);
    }
    return run;
}

/// The whole number after "key": in a JSON line, or -1.
long field(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag);
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + tag.size());
}

std::string textField(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\":\"";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return "";
    const size_t end = line.find('"', at + tag.size());
    return line.substr(at + tag.size(), end - at - tag.size());
}

std::string solutions() { return kbtest::sourceDir() + "/assets/levels/solutions"; }

std::string script(int level) { return solutions() + "/Level" + std::to_string(level) + ".script"; }

/// Each level's script played alone with --level on a fresh data folder: its summary line.
std::map<int, std::string> playAlone(int from, int to) {
    std::map<int, std::string> lines;
    for (int level = from; level <= to; ++level) {
        SimRun run = runSim("--level " + std::to_string(level) + " --script " + script(level) +
                            " --until complete --frames " + std::to_string(kFramesPerLevel));
        lines[level] = run.status == 0 && !run.lines.empty() ? run.lines.back() : "failed: " + run.errors;
    }
    return lines;
}

/// The campaign's level lines by level, and its summary line.
struct Campaign {
    std::map<int, std::string> levels;
    std::string summary;
};

Campaign readCampaign(const SimRun& run) {
    Campaign c;
    for (const std::string& line : run.lines) {
        if (field(line, "level") > 0) c.levels[static_cast<int>(field(line, "level"))] = line;
        else if (line.find("\"campaign\"") != std::string::npos) c.summary = line;
    }
    return c;
}

void expectSameAsAlone(const Campaign& campaign, const std::map<int, std::string>& alone, int from, int to) {
    for (int level = from; level <= to; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto played = campaign.levels.find(level);
        ASSERT_NE(played, campaign.levels.end()) << "no line for the level";
        const std::string& a = alone.at(level);
        const std::string& c = played->second;
        EXPECT_EQ(textField(c, "outcome"), "complete") << c;
        EXPECT_EQ(textField(c, "outcome"), textField(a, "outcome")) << "campaign " << c << "\nalone    " << a;
        for (const char* key : {"score", "stars", "health", "frames"})
            EXPECT_EQ(field(c, key), field(a, key)) << key << "\ncampaign " << c << "\nalone    " << a;
    }
}

void expectWholeGameStored(const std::string& dataDir) {
    SQLite::Database db(dataDir + "/gamedb", SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM levels WHERE star = 3").getInt(), kLevels);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM levels").getInt(), kLevels);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM worlds WHERE unlocked = 1").getInt(), 3);
}

TEST(CampaignCommand, AllLevelsInOneProcessEndAsEachPlayedAloneAndHoldNoMemory) {
    const std::string data = kbtest::makeTempDir("kobrisk-campaign-one");
    // The alone runs go on beside the campaign: one more process at a time.
    auto alone = std::async(std::launch::async, playAlone, 1, kLevels);
    const SimRun run = runSim("--campaign " + solutions() + " --data-dir " + data);
    const Campaign campaign = readCampaign(run);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(campaign.levels.size(), static_cast<size_t>(kLevels)) << run.errors;
    EXPECT_EQ(run.lines.size(), static_cast<size_t>(kLevels + 1)) << "stdout holds the JSON lines only";
    EXPECT_EQ(textField(campaign.summary, "campaign"), "complete");
    EXPECT_EQ(field(campaign.summary, "levels"), kLevels);
    EXPECT_EQ(field(campaign.summary, "stars"), 3 * kLevels);
    expectSameAsAlone(campaign, alone.get(), 1, kLevels);
    expectWholeGameStored(data);

    // No growth across the game: at the end (the main menu after the last page) the process holds
    // no more than once the first world was over. Not after level 1: within a world the texture
    // cache keeps by design every tutorial picture and object texture the world has shown (27
    // textures after level 1, 40 after level 15), and each change of world drops them again.
    if (kSanitized) {
        std::printf("memory is not measured under AddressSanitizer: its quarantine keeps what is freed\n");
        return;
    }
    const long afterFirstLevel = field(campaign.levels.at(1), "rssKb");
    const long afterFirstWorld = field(campaign.levels.at(15), "rssKb");
    const long atEnd = field(campaign.summary, "rssKb");
    ASSERT_GT(afterFirstWorld, 0);
    EXPECT_LE(atEnd, afterFirstWorld * 105 / 100)
        << "resident memory after level 15 " << afterFirstWorld << " kB, at the end " << atEnd << " kB";
    std::printf("resident memory after level 1 %ld kB, after level 15 %ld kB, at the end %ld kB\n", afterFirstLevel,
                afterFirstWorld, atEnd);
    std::printf("campaign: %s\n", campaign.summary.c_str());
    RecordProperty("seconds", textField(campaign.summary, "seconds"));
    RecordProperty("peakRssKb", std::to_string(field(campaign.summary, "peakRssKb")));
}

TEST(CampaignCommand, SplitInTwoProcessesOnOneFolderEndsTheSame) {
    constexpr int kSplit = 20;
    const std::string data = kbtest::makeTempDir("kobrisk-campaign-split");
    auto alone = std::async(std::launch::async, playAlone, 1, kLevels);
    const SimRun first =
        runSim("--campaign " + solutions() + " --to " + std::to_string(kSplit) + " --data-dir " + data);
    ASSERT_EQ(first.status, 0) << first.errors;
    const Campaign a = readCampaign(first);
    EXPECT_EQ(a.levels.size(), static_cast<size_t>(kSplit));
    EXPECT_EQ(textField(a.summary, "campaign"), "complete");
    // The second process starts at the main menu of the game the first one left.
    const SimRun second =
        runSim("--campaign " + solutions() + " --from " + std::to_string(kSplit + 1) + " --data-dir " + data);
    ASSERT_EQ(second.status, 0) << second.errors;
    const Campaign b = readCampaign(second);
    EXPECT_EQ(b.levels.size(), static_cast<size_t>(kLevels - kSplit));
    EXPECT_EQ(textField(b.summary, "campaign"), "complete");
    const std::map<int, std::string> alones = alone.get();
    expectSameAsAlone(a, alones, 1, kSplit);
    expectSameAsAlone(b, alones, kSplit + 1, kLevels);
    expectWholeGameStored(data);
}

struct RefusalCase {
    const char* name;
    std::string args;  // after --data-dir
    int status;
    const char* message;  // part of what stderr says
};

TEST(CampaignCommand, RefusesWhatItCannotPlay) {
    const std::string empty = kbtest::makeTempDir("kobrisk-campaign-noscripts");
    const std::vector<RefusalCase> cases = {
        {"missing script", "--campaign " + empty, 2, "no script for level 1"},
        {"locked stage on a fresh game", "--campaign " + solutions() + " --from 7 --to 7", 2, "stage 7 is locked"},
        {"from after to", "--campaign " + solutions() + " --from 9 --to 3", 2, "--from and --to"},
        {"no level 46", "--campaign " + solutions() + " --to 46", 2, "--from and --to"},
        {"with a level", "--campaign " + solutions() + " --level 3", 2, "takes no --level"},
        {"from without campaign", "--from 3", 2, "go with --campaign"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = runSim("--data-dir " + kbtest::makeTempDir("kobrisk-campaign-refused") + " " + c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

TEST(CampaignCommand, ALevelThatIsNotFinishedStopsTheCampaign) {
    // Level 1 with a script that only starts it: the hero stands still until the mentor kicks
    // him out, or runs to his death.
    const std::string dir = kbtest::makeTempDir("kobrisk-campaign-idle");
    std::FILE* f = std::fopen((dir + "/Level1.script").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0 start\n", f);
    std::fclose(f);
    const SimRun run = runSim("--campaign " + dir + " --to 1 --frames 6000");
    EXPECT_EQ(run.status, 1) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u) << run.errors;
    EXPECT_EQ(field(run.lines[0], "level"), 1);
    EXPECT_NE(textField(run.lines[0], "outcome"), "complete");
    EXPECT_EQ(textField(run.lines[1], "campaign"), "stopped");
    EXPECT_EQ(field(run.lines[1], "levels"), 1);
}

}  // namespace
