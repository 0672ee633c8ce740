// What a player meets in play, read off kobrisk-sim traces: the level ends once whatever the
// mentor's kick does, the kick waits while paused, the stop button follows what is held when
// input comes back, and the camera rests on a map smaller than the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnvironment.h"

namespace {

/// One frame of a trace: the text after "key": up to the next comma or brace.
struct TraceLine {
    std::string text;
    std::string field(const std::string& key) const {
        const std::string tag = "\"" + key + "\":";
        const size_t at = text.find(tag);
        if (at == std::string::npos) return "";
        const size_t from = at + tag.size();
        const size_t to = text.find_first_of(",}", from);
        return text.substr(from, to - from);
    }
    double number(const std::string& key) const { return std::atof(field(key).c_str()); }
    bool flag(const std::string& key) const { return field(key) == "true"; }
};

struct SimTrace {
    int status = -1;
    std::string summary;
    std::vector<TraceLine> frames;  // frames[n - 1] is the state after n steps
    std::string dataDir;

    /// The stored settings after the run (the death counter lives there).
    std::string settings() const {
        std::ifstream in(dataDir + "/UserDefault.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// An integer setting, or −1 when it is not stored.
    int intSetting(const std::string& key) const {
        const std::string text = settings();
        const size_t at = text.find("\"" + key + "\"");
        if (at == std::string::npos) return -1;
        const size_t colon = text.find(':', at);
        return colon == std::string::npos ? -1 : std::atoi(text.c_str() + colon + 1);
    }
    /// The first frame number whose trace line satisfies `match`, or 0.
    template <typename F> int firstFrame(F match, int from = 1) const {
        for (int f = from; f <= static_cast<int>(frames.size()); ++f)
            if (match(frames[static_cast<size_t>(f - 1)])) return f;
        return 0;
    }
    const TraceLine& at(int frame) const { return frames.at(static_cast<size_t>(frame - 1)); }
};

/// Plays a fixture level with a script ("FRAME COMMAND" lines) for `frames` frames.
SimTrace play(const std::string& fixture, const std::string& script, int frames) {
    SimTrace run;
    const std::string dir = kbtest::makeTempDir("kobrisk-trace");
    run.dataDir = dir + "/data";
    std::ofstream(dir + "/script.txt") << script;
    const std::string command = kbtest::buildDir() + "/desktop/sim/kobrisk-sim --map " + kbtest::sourceDir() +
                                "/tests/scene/fixtures/" + fixture + " --script " + dir + "/script.txt --frames " +
                                std::to_string(frames) + " --trace " + dir + "/trace.jsonl --data-dir " + run.dataDir +
                                " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) run.summary.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream trace(dir + "/trace.jsonl");
    for (std::string line; std::getline(trace, line);) run.frames.push_back({line});
    return run;
}

std::string line(int frame, const std::string& command) { return std::to_string(frame) + " " + command + "\n"; }

/// pit.tmx: the hero stops at frame `stopAt`, a few points before the pit's edge, and stands
/// until the mentor kicks him (about 300 frames later).
constexpr int kStopAt = 66;
constexpr int kKickBy = kStopAt + 320;  // the kick has landed and the hero is flying off

TEST(PlayTraces, AKickedHeroWhoRunsIntoAPitDiesOnce) {
    // Released while the kicked-away hero flies off: before, the invisible hero ran on into the
    // pit and died there, and the fly-off then killed him a second time.
    SimTrace run = play("pit.tmx", line(0, "start") + line(kStopAt, "stop-press") + line(kKickBy, "stop-release"), 700);
    ASSERT_EQ(run.status, 0) << run.summary;
    ASSERT_EQ(run.frames.size(), 700u);
    const float edgeGap = 384 - 12 - static_cast<float>(run.at(kStopAt + 30).number("x"));
    ASSERT_GT(edgeGap, 0) << "the hero stands on the floor before the pit";
    ASSERT_LT(edgeGap, 60) << "near enough to run into it";
    EXPECT_EQ(run.intSetting("DIE_COUNT_KEY"), 1) << "one attempt, one death";
    EXPECT_NE(run.summary.find("\"outcome\":\"dead\""), std::string::npos) << run.summary;

    const int over = run.firstFrame([](const TraceLine& t) { return t.flag("over"); });
    ASSERT_GT(over, kStopAt + 290) << "the kick ends the attempt";
    ASSERT_LT(over, kKickBy);
    // Out of play from the kick on: releasing the stop button moves him no more.
    EXPECT_EQ(run.at(kKickBy + 40).field("x"), run.at(over).field("x"));
    const int gameOver = run.firstFrame([](const TraceLine& t) { return t.field("dialog") == "\"GameOverDialog\""; });
    ASSERT_GT(gameOver, over);
}

TEST(PlayTraces, TheKickWaitsWhileThePauseDialogIsUp) {
    const int pauseAt = kStopAt + 320, resumeAt = pauseAt + 300;
    SimTrace run =
        play("pit.tmx",
             line(0, "start") + line(kStopAt, "stop-press") + line(pauseAt, "pause") + line(resumeAt, "dialog RESUME"),
             resumeAt + 200);
    ASSERT_EQ(run.status, 0) << run.summary;
    for (int f = pauseAt + 1; f <= resumeAt; ++f)
        ASSERT_EQ(run.at(f).field("dialog"), "\"PauseDialog\"")
            << "frame " << f << ": the attempt ended behind the pause";
    const int gameOver =
        run.firstFrame([](const TraceLine& t) { return t.field("dialog") == "\"GameOverDialog\""; }, resumeAt + 1);
    ASSERT_GT(gameOver, resumeAt) << "the fly-off finishes after the resume";
    EXPECT_LT(gameOver, resumeAt + 100);
    EXPECT_EQ(run.intSetting("DIE_COUNT_KEY"), 1) << run.settings();
}

TEST(PlayTraces, AStopPressedWhileTheTutorialFliesOutHoldsTheHero) {
    SimTrace probe = play("tutorial.tmx", line(0, "start"), 200);
    ASSERT_EQ(probe.status, 0);
    const int shown = probe.firstFrame([](const TraceLine& t) { return t.field("dialog") == "\"TutorialDialog\""; });
    ASSERT_GT(shown, 0);

    // A tap closes the tutorial; the stop goes down 0.1 s later, while the dialog flies out.
    const int closeAt = shown + 30, stopAt = closeAt + 6;
    SimTrace run =
        play("tutorial.tmx", line(0, "start") + line(closeAt, "tap") + line(stopAt, "stop-press"), stopAt + 90);
    ASSERT_EQ(run.status, 0) << run.summary;
    // The dialog flies out for 0.3 s (18 frames) after the tap; the first frame of play after it
    // (one physics step at the old speed) already stands the hero, and he stays.
    EXPECT_EQ(run.at(stopAt + 90).field("dialog"), "null");
    const int stood = run.firstFrame([](const TraceLine& t) { return t.field("status") == "0"; }, closeAt + 1);
    ASSERT_GT(stood, 0) << "the hero never stood";
    EXPECT_LE(stood, closeAt + 20);
    const std::string x = run.at(stood).field("x");
    for (int f = stood; f <= stopAt + 90; ++f) {
        EXPECT_NEAR(run.at(f).number("vx"), 0, 1) << "frame " << f;
        EXPECT_EQ(run.at(f).field("x"), x) << "frame " << f;
    }
}

TEST(PlayTraces, AStopLiftedDuringAPauseRunsOnAfterTheResume) {
    SimTrace run = play("flat.tmx",
                        line(0, "start") + line(30, "stop-press") + line(60, "pause") + line(100, "stop-release") +
                            line(150, "dialog RESUME"),
                        200);
    ASSERT_EQ(run.status, 0) << run.summary;
    EXPECT_NEAR(run.at(59).number("vx"), 0, 1);
    EXPECT_GT(run.at(200).number("vx"), 200);
    EXPECT_GT(run.at(200).number("x"), run.at(150).number("x") + 50);
}

TEST(PlayTraces, TheCameraRestsOnAMapLowerAndNarrowerThanTheScreen) {
    // 16 × 10 cells (512 × 320 points) on a 640 × 360 screen: the map stays at the screen's
    // bottom-left corner while the hero runs and jumps.
    SimTrace run = play("small.tmx", line(0, "start") + line(15, "tap") + line(45, "tap") + line(60, "tap"), 100);
    ASSERT_EQ(run.status, 0) << run.summary;
    double lowest = 1e9, highest = -1e9;
    for (int f = 1; f <= 100; ++f) {
        EXPECT_EQ(run.at(f).field("mapX"), "0.000") << "frame " << f;
        EXPECT_EQ(run.at(f).field("mapY"), "0.000") << "frame " << f;
        lowest = std::min(lowest, run.at(f).number("y"));
        highest = std::max(highest, run.at(f).number("y"));
    }
    EXPECT_GT(highest - lowest, 50) << "the hero did jump";
    EXPECT_GT(run.at(100).number("x"), 160) << "and ran past the camera's left margin";
}

}  // namespace
