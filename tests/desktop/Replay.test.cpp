// Replays: a level played in the desktop program from SDL key events is saved as a simulator
// script, the simulator plays it to the same end, and `kobrisk --replay` shows it with the same
// per-step trace. Old replays beyond the last 50 go. The script writer reads back as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ReplayRecorder.h"
#include "SimScript.h"
#include "SimScriptWriter.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Checks that a level attempt survives being written down and played again. A script writer test
// sends commands through text and back; the replay test then runs the built programs as separate
// processes, which share only files in a temporary folder. Key presses made from a stored solution
// drive the game, the replay it saves goes to the simulator, and the same replay goes back to the
// game. The outcome line in the replay and the two traces must agree, so each run needs the files
// of the one before it.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs a command; returns its standard output (stderr is kept in `log`).
std::string run(const std::string& command, int& status, const std::string& log) {
    std::string output;
    // Only stdout is returned, so the simulator's summary can be compared as plain text; stderr
    // goes to a file that is shown when a run fails.
    FILE* pipe = popen((command + " 2>" + log).c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

std::string program(const char* relative) { return kbtest::buildDir() + "/" + relative; }

/// The level's recorded solution as the keys a person would press, for frames before `until`.
std::string solutionAsKeys(int level, int until) {
    std::istringstream lines(
        readText(kbtest::sourceDir() + "/assets/levels/solutions/Level" + std::to_string(level) + ".script"));
    std::string line, out;
    while (std::getline(lines, line)) {
        // Without a '#', find returns npos and substr keeps the whole line. Blank and comment-only
        // lines then fail the read below and are skipped.
        std::istringstream words(line.substr(0, line.find('#')));
        int frame;
        std::string command;
        if (!(words >> frame >> command) || frame >= until) continue;
        const std::string f = std::to_string(frame);
        // Down and up fall on the same frame, so "12 tap" becomes "12 down Space" and "12 up
        // Space". The stop commands write only one half each, which keeps Left held between them.
        auto press = [&](const char* key) { out += f + " down " + key + "\n" + f + " up " + key + "\n"; };
        if (command == "start" || command == "tap") press("Space");
        else if (command == "swipe-down") press("Down");
        else if (command == "throw") press("X");
        else if (command == "stop-press") out += f + " down Left\n";
        else if (command == "stop-release") out += f + " up Left\n";
    }
    return out;
}

}  // namespace

TEST(SimScriptWriterTest, WhatItWritesReadsBackTheSame) {
    using K = kobrisk::SimCommand::Kind;
    std::vector<kobrisk::SimCommand> commands;
    auto add = [&](int frame, K kind, std::string argument = "", int frames = 4) {
        kobrisk::SimCommand c;
        c.frame = frame;
        c.kind = kind;
        c.argument = argument;
        c.frames = frames;
        commands.push_back(c);
    };
    // Added out of order on purpose: the writer has to sort by frame. Frame 30 is used twice to
    // check that commands on one frame keep the order they were added in.
    add(30, K::SWIPE_DOWN, "", 9);
    add(0, K::START);
    add(12, K::STOP_PRESS);
    add(20, K::STOP_RELEASE);
    add(25, K::SWIPE_DOWN);
    add(26, K::SWIPE_DOWN, "", 0);  // down and up between two steps
    add(30, K::THROW);
    add(40, K::DIALOG, "RETRY");
    add(41, K::BACK);
    add(42, K::PAUSE);
    add(50, K::END);
    const std::string text = kobrisk::formatSimScript(commands, {"kobrisk replay: level 3 world 1", "two\nlines"});
    EXPECT_NE(text.find("# two lines\n"), std::string::npos) << "a comment stays one line";
    EXPECT_NE(text.find("30 swipe-down 9\n"), std::string::npos);
    // 4 frames is the default, so it is left out of the text and must come back as 4 when read.
    EXPECT_NE(text.find("25 swipe-down\n"), std::string::npos);
    kobrisk::SimScriptResult back = kobrisk::parseSimScript(text);
    ASSERT_TRUE(back) << back.error;
    ASSERT_EQ(back.commands.size(), commands.size());
    // The sort has to be stable to match the file: at frame 30 the swipe was added before the
    // throw and stays before it.
    std::stable_sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(back.commands[i].frame, commands[i].frame) << i;
        EXPECT_EQ(back.commands[i].kind, commands[i].kind) << i;
        EXPECT_EQ(back.commands[i].argument, commands[i].argument) << i;
        EXPECT_EQ(back.commands[i].frames, commands[i].frames) << i;
    }
    kobrisk::ReplayHeader header;
    ASSERT_TRUE(kobrisk::parseReplayHeader(text, header));
    EXPECT_EQ(header.level, 3);
    EXPECT_EQ(header.world, 1);
    EXPECT_FALSE(kobrisk::parseReplayHeader("0 tap\n", header));
    // A length that is not a number makes the whole script an error; it does not fall back to the
    // default.
    EXPECT_FALSE(kobrisk::parseSimScript("5 swipe-down soon\n"));
}

TEST(ReplayTest, AnAttemptPlayedFromKeysEndsTheSameInTheSimulator) {
    const std::string dir = kbtest::makeTempDir("kobrisk-replay");
    const std::string data = dir + "/data", replays = data + "/replays";
    fs::create_directories(replays);
    // 50 replays from an earlier day: the new one makes 51, so the oldest goes.
    for (int i = 0; i < 50; ++i) {
        char name[64];
        // Zero padding makes the names run from T000000Z to T000049Z, so sorting by name is
        // sorting by age.
        std::snprintf(name, sizeof(name), "/2020-01-01T00%04dZ-level01.sim", i);
        std::ofstream(replays + name) << "0 tap\n";
    }
    std::ofstream(replays + "/notes.txt") << "not a replay: never counted, never removed\n";
    // The keys stop before frame 560 while the game below runs 600 frames, so the level is still
    // being played when the program quits. The temporary stream closes at the end of the
    // statement, so the file is complete before the game reads it.
    std::ofstream(dir + "/keys.txt") << solutionAsKeys(1, 560);

    int status = 0;
    run(program("desktop/game/kobrisk") + " --headless --display-hz 60 --frames 600 --level 1 --input " + dir +
            "/keys.txt --data-dir " + data,
        status, dir + "/game.log");
    ASSERT_EQ(status, 0) << readText(dir + "/game.log");

    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(replays))
        if (e.path().extension() == ".sim") saved.push_back(e.path());
    std::sort(saved.begin(), saved.end());
    // 50 old replays and 1 new one make 51, so exactly one is removed; notes.txt has another
    // extension and does not count.
    ASSERT_EQ(saved.size(), 50u) << "the last 50 are kept";
    EXPECT_FALSE(fs::exists(replays + "/2020-01-01T000000Z-level01.sim")) << "the oldest went";
    EXPECT_TRUE(fs::exists(replays + "/2020-01-01T000001Z-level01.sim"));
    EXPECT_TRUE(fs::exists(replays + "/notes.txt"));
    // Names start with the date, so the new replay sorts after those of 2020. The planted files
    // hold only "0 tap", so picking one by mistake would fail the outcome search below.
    const std::string replay = saved.back().string();
    EXPECT_NE(replay.find("-level01.sim"), std::string::npos);
    const std::string text = readText(replay);
    std::smatch m;
    // The matches in m point into text, which therefore has to stay alive and unchanged while they
    // are used.
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex("outcome (\\w+), frames (\\d+), score (\\d+), stars (\\d+), health (\\d+)")))
        << text;
    EXPECT_EQ(m[1].str(), "running") << "the game was quit mid-level";
    EXPECT_GT(std::stoi(m[2].str()), 560);

    const std::string summary =
        run(program("desktop/sim/kobrisk-sim") + " --level 1 --trace " + dir + "/sim.jsonl --script " + replay, status,
            dir + "/sim.log");
    ASSERT_EQ(status, 0) << readText(dir + "/sim.log");
    // The closing comma ends the last number: a health of 3 does not match a summary that says 30.
    // Whatever the summary holds after that is not compared.
    const std::string expected = "{\"outcome\":\"" + m[1].str() + "\",\"frames\":" + m[2].str() +
                                 ",\"score\":" + m[3].str() + ",\"stars\":" + m[4].str() + ",\"health\":" + m[5].str() +
                                 ",";
    EXPECT_EQ(summary.substr(0, expected.size()), expected) << text;

    // The window shows the same run: its trace is the simulator's, line for line.
    run(program("desktop/game/kobrisk") + " --headless --display-hz 50 --frames 4000 --replay " + replay + " --trace " +
            dir + "/game.jsonl --data-dir " + dir + "/data2",
        status, dir + "/replay.log");
    // This run draws at 50 Hz where the recording was made at 60, so the trace must not depend on
    // the display rate. Its 4000 frames leave ample room for an attempt recorded in 600.
    ASSERT_EQ(status, 0) << readText(dir + "/replay.log");
    const std::string simTrace = readText(dir + "/sim.jsonl"), gameTrace = readText(dir + "/game.jsonl");
    // An empty simulator trace would match any game trace in the prefix comparison below, so it is
    // ruled out first.
    ASSERT_FALSE(simTrace.empty());
    // Only the simulator's length is compared, as the game may go on tracing after that; a shorter
    // game trace fails.
    EXPECT_EQ(gameTrace.substr(0, simTrace.size()), simTrace);
    // The separate data2 folder starts without replays, so one saved by this run would show up
    // here.
    EXPECT_FALSE(fs::exists(dir + "/data2/replays")) << "a replay shown is not saved again";
}
