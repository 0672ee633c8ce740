// kobrisk-sim as a process on fixture levels with scripts, and its script reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimScript.h"
#include "TestEnvironment.h"

namespace {

// status stays −1 when the process could not be started or did not exit normally; out is its
// standard output.
struct SimRun {
    int status = -1;
    std::string out;
};

// Runs the simulator through the shell and waits for it. The arguments go in unquoted, so the
// shell splits them at spaces. Standard error is dropped, which leaves only the summary in out.
SimRun runSim(const std::string& args) {
    const std::string command = kbtest::buildDir() + "/desktop/sim/kobrisk-sim " + args + " 2>/dev/null";
    SimRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) run.out.append(buffer, n);
    // Called only after the output is read to its end, so the child cannot block on a full pipe.
    // The result is a wait status, not an exit code: a run killed by a signal becomes −1 and
    // cannot pass for an exit with 0 or 2.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The stream is a temporary that closes at the end of its statement, so the whole text is on disk
// before the path is handed to a simulator.
std::string writeFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A file that cannot be opened gives an empty list, so callers check the size before they index
// into it.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string level(const std::string& name) { return kbtest::sourceDir() + "/tests/scene/fixtures/" + name; }

// Relative paths are taken from where the command runs: the progress of one run is still there
// for the next (a relative data folder used to be looked up among the assets, missed, and
// replaced by the prepared database), and relative assets resolve once.
TEST(Simulator, RelativeDataAndAssetFoldersFromAnotherWorkingDirectory) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-relative");
    writeFile(dir, "run.txt", "0 start\n");
    // The script holds only a comment, so no touch ever starts play.
    writeFile(dir, "idle.txt", "# never starts\n");
    std::filesystem::create_symlink(kbtest::buildDir() + "/assets", dir + "/assets-here");
    std::filesystem::copy_file(level("flat.tmx"), dir + "/flat.tmx");
    // Unlike runSim(), this changes into the temporary folder first, so the asset, data and map
    // paths are relative to it. The data path takes a detour through \"..\" and still has to end
    // up at progress, where the database is looked for below.
    auto runFrom = [&](const std::string& args) {
        SimRun run;
        const std::string command = "cd '" + dir + "' && " + kbtest::buildDir() +
                                    "/desktop/sim/kobrisk-sim --assets assets-here --data-dir ./progress/../progress "
                                    "--map flat.tmx " +
                                    args + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) run.out.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    };
    SimRun first = runFrom("--script run.txt --until complete --frames 2000");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("\"stars\":3"), std::string::npos) << first.out;
    const std::string database = dir + "/progress/gamedb";
    ASSERT_TRUE(std::ifstream(database).good());
    // Asks the database through the sqlite3 shell, independently of the simulator. Error output is
    // merged in, so a failed query shows up in the comparison. The shell ends its answer with a
    // newline, hence \"3\n\".
    auto stars = [&] {
        std::string out;
        if (FILE* pipe =
                popen(("sqlite3 '" + database + "' 'SELECT star FROM levels WHERE id = 1' 2>&1").c_str(), "r")) {
            char buffer[256];
            while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    };
    // Must come before the first stars() call. Where the tool is absent, the checks above have
    // still run and the rest is skipped.
    if (std::system("sqlite3 -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
    EXPECT_EQ(stars(), "3\n");
    // This run never starts play, so it cannot earn stars itself: a 3 afterwards can only come
    // from the first run.
    SimRun second = runFrom("--script idle.txt --frames 30");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(stars(), "3\n") << "the second launch kept the first one's progress";
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/progress"))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
}

TEST(Simulator, PlaysAFlatLevelToTheEnd) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    const std::string script = writeFile(dir, "run.txt", "# just go\n0 start\n");
    const std::string trace = dir + "/trace.jsonl";
    SimRun run = runSim("--map " + level("flat.tmx") + " --script " + script +
                        " --until complete --frames 2000 --trace " + trace + " --data-dir " + dir + "/data");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "stdout is the summary line only:\n" << run.out;
    EXPECT_EQ(run.out.front(), '{');
    EXPECT_NE(run.out.find("\"outcome\":\"complete\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"stars\":3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"health\":5"), std::string::npos) << run.out;

    std::vector<std::string> frames = lines(trace);
    ASSERT_GT(frames.size(), 100u);
    // The trace counts frames from 1, so frames[50] below is f = 51.
    EXPECT_NE(frames.front().find("\"f\":1,"), std::string::npos);
    EXPECT_NE(frames.front().find("\"state\":2"), std::string::npos) << "the start touch begins play";
    // The opening quote is part of each key, so the search for x cannot be satisfied by vx.
    for (const char* key :
         {"\"x\":",          "\"y\":",      "\"vx\":",     "\"vy\":",     "\"status\":", "\"anim\":",  "\"skin\":",
          "\"immortal\":",   "\"poison\":", "\"anchor\":", "\"health\":", "\"score\":",  "\"kunai\":", "\"pandaKill\":",
          "\"pandaTotal\":", "\"over\":",   "\"live\":",   "\"mapX\":",   "\"mapY\":",   "\"dialog\":"})
        EXPECT_NE(frames[50].find(key), std::string::npos) << key;
    EXPECT_NE(frames[50].find("\"anim\":\"run\""), std::string::npos) << frames[50];
    EXPECT_NE(frames.back().find("\"dialog\":\"GameCompleteDialogv2\""), std::string::npos) << frames.back();
    EXPECT_NE(frames.back().find("\"over\":true"), std::string::npos);
    std::ostringstream expected;
    // The summary must count as many frames as the trace has lines. The closing comma keeps a
    // count such as 12 from matching 120.
    expected << "\"frames\":" << frames.size() << ",";
    EXPECT_NE(run.out.find(expected.str()), std::string::npos) << run.out;
    // The progress went to the given data directory.
    EXPECT_TRUE(std::ifstream(dir + "/data/gamedb").good());
}

TEST(Simulator, WithoutATouchNothingHappensAndAPitKills) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    // With neither a script nor --until, the run goes through all 120 frames and still reports
    // running.
    SimRun idle = runSim("--map " + level("flat.tmx") + " --frames 120");
    ASSERT_EQ(idle.status, 0);
    EXPECT_NE(idle.out.find("\"outcome\":\"running\""), std::string::npos) << idle.out;
    EXPECT_NE(idle.out.find("\"frames\":120"), std::string::npos) << idle.out;

    const std::string script = writeFile(dir, "go.txt", "0 start\n");
    SimRun pit = runSim("--map " + level("pit.tmx") + " --script " + script + " --until dead --frames 2000");
    // Dying is a regular outcome with exit code 0; only the summary tells it from a finish.
    ASSERT_EQ(pit.status, 0);
    EXPECT_NE(pit.out.find("\"outcome\":\"dead\""), std::string::npos) << pit.out;
    EXPECT_NE(pit.out.find("\"stars\":0"), std::string::npos) << pit.out;
}

TEST(Simulator, ThePauseDialogAndTheStopButtonThroughTheScript) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    // The stop button is held from 30 to 200, right across the pause from 60 to 150. The samples
    // at f = 101 and f = 181 fall inside the pause and 31 frames after the resume, when the dialog
    // has gone.
    const std::string script = writeFile(dir, "pause.txt",
                                         "0 start\n30 stop-press\n60 pause\n150 dialog RESUME\n"
                                         "200 stop-release\n");
    const std::string trace = dir + "/t.jsonl";
    SimRun run = runSim("--map " + level("flat.tmx") + " --script " + script + " --frames 240 --trace " + trace);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> frames = lines(trace);
    ASSERT_EQ(frames.size(), 240u);
    EXPECT_NE(frames[100].find("\"state\":3"), std::string::npos) << frames[100];
    EXPECT_NE(frames[100].find("\"dialog\":\"PauseDialog\""), std::string::npos) << frames[100];
    EXPECT_NE(frames[180].find("\"state\":2"), std::string::npos) << frames[180];
    EXPECT_NE(frames[180].find("\"dialog\":null"), std::string::npos) << frames[180];
}

TEST(Simulator, ASwipeDownAfterTheDoubleJumpStompsWhenTheFingerLifts) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    // The second tap at 52 comes while the hero is still in the air and makes the double jump,
    // which the trace shows one frame later.
    const std::string script = writeFile(dir, "stomp.txt", "0 start\n40 tap\n52 tap\n58 swipe-down\n");
    const std::string trace = dir + "/t.jsonl";
    SimRun run = runSim("--map " + level("flat.tmx") + " --script " + script + " --frames 90 --trace " + trace);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> frames = lines(trace);
    ASSERT_EQ(frames.size(), 90u);
    EXPECT_NE(frames[52].find("\"anim\":\"jump_2\""), std::string::npos) << frames[52];  // f = 53
    EXPECT_EQ(frames[61].find("\"anim\":\"stomp\""), std::string::npos) << "the finger is still down at f = 62";
    EXPECT_NE(frames[62].find("\"anim\":\"stomp\""), std::string::npos) << frames[62];  // lifted 4 frames later
}

// Two separate processes play the same script, with a jump, a throw and a stop in it, and every
// trace line has to match. Any dependence on real time or on unseeded random numbers could break
// this.
TEST(Simulator, TwoRunsOfOneScriptTraceTheSame) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    const std::string script = writeFile(dir, "s.txt", "0 start\n30 tap\n45 throw\n60 stop-press\n90 stop-release\n");
    SimRun a =
        runSim("--map " + level("long.tmx") + " --script " + script + " --frames 400 --trace " + dir + "/a.jsonl");
    SimRun b =
        runSim("--map " + level("long.tmx") + " --script " + script + " --frames 400 --trace " + dir + "/b.jsonl");
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(lines(dir + "/a.jsonl"), lines(dir + "/b.jsonl"));
}

// Exit code 2 stands for a run that could not begin: bad option values, an unknown option, a map
// that is missing or malformed, or a script that does not parse. It is kept apart from 0, which a
// run ending in death also returns.
TEST(Simulator, CannotRunExitsTwo) {
    const std::string dir = kbtest::makeTempDir("kobrisk-sim-test");
    EXPECT_EQ(runSim("--frames lots").status, 2);
    EXPECT_EQ(runSim("--until soon").status, 2);
    EXPECT_EQ(runSim("--bogus").status, 2);
    EXPECT_EQ(runSim("--map " + dir + "/missing.tmx").status, 2);
    EXPECT_EQ(runSim("--map " + writeFile(dir, "broken.tmx", "<map><layer") + " --frames 5").status, 2);
    // One unknown command refuses the whole script, rather than being passed over during play.
    EXPECT_EQ(runSim("--map " + level("flat.tmx") + " --script " + writeFile(dir, "bad.txt", "5 fly\n")).status, 2);
}

TEST(SimScript, ReadsCommandsInFrameOrder) {
    kobrisk::SimScriptResult r = kobrisk::parseSimScript(
        "# comment\n\n10 tap\n0 start   # first\n10 dialog NEXT\n4 swipe-down\n12 stop-press\n13 stop-release\n"
        "14 throw\n15 back\n16 pause\n");
    ASSERT_TRUE(r) << r.error;
    // Nine commands remain: the comment line, the blank line and the comment after start yield
    // nothing.
    ASSERT_EQ(r.commands.size(), 9u);
    EXPECT_EQ(r.commands[0].kind, kobrisk::SimCommand::Kind::START);
    EXPECT_EQ(r.commands[1].kind, kobrisk::SimCommand::Kind::SWIPE_DOWN);
    // Tap and dialog share frame 10. They keep the order in which they were written, so sorting by
    // frame must be stable.
    EXPECT_EQ(r.commands[2].kind, kobrisk::SimCommand::Kind::TAP);
    EXPECT_EQ(r.commands[3].kind, kobrisk::SimCommand::Kind::DIALOG);
    EXPECT_EQ(r.commands[3].argument, "NEXT");
    EXPECT_EQ(r.commands[8].frame, 16);
}

TEST(SimScript, NamesTheLineOfAMistake) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {{"0 start\nx tap\n", "line 2"}, {"-1 tap\n", "line 1"},
                 {"3\n", "without a command"},   {"3 jump\n", "unknown command"},
                 {"3 dialog\n", "dialog needs"}, {"3 dialog MAYBE\n", "unknown dialog button"},
                 {"3 tap twice\n", "unexpected"}};
    for (const Case& c : cases) {
        kobrisk::SimScriptResult r = kobrisk::parseSimScript(c.text);
        // A result converts to false when parsing failed, and error then holds the message.
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " -> " << r.error;
    }
}

}  // namespace
