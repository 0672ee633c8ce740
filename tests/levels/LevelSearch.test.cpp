// The level search tool's plan: reading it, placing its steps on a trace, and the script it
// becomes; and the windows of a script's inputs, measured against the real simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LevelBuilder.h"
#include "LevelSource.h"
#include "PlanScript.h"
#include "Search.h"
#include "SimRunner.h"
#include "TestEnvironment.h"
#include "TmxWriter.h"
#include "Windows.h"

namespace {

using namespace levelsearch;

std::vector<TraceFrame> runningTrace(int frames, double speed = 250.0 / 60.0) {
    std::vector<TraceFrame> trace;
    for (int f = 1; f <= frames; ++f) {
        TraceFrame t;
        t.f = f;
        t.state = 2;
        t.status = 1;
        t.x = 112 + speed * f;
        t.vx = 250;
        trace.push_back(t);
    }
    return trace;
}

TEST(PlanScript, ReadsTriggersActionsAndOpenChoices) {
    std::vector<std::string> errors;
    const std::vector<Step> steps = parsePlan(
        "# comment\nx 740 tap\nx 800.5 tap +16 tap\nblocked tap +10 tap +8 swipe-down\nanchor tap\n"
        "x 900 wait? 0\nx 950 wait 120\nx 1000 throw?\nx oops tap\nleap tap\n",
        errors);
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_DOUBLE_EQ(steps[1].x, 800.5);
    ASSERT_EQ(steps[1].actions.size(), 2u);
    EXPECT_EQ(steps[1].actions[1].offset, 16);
    EXPECT_EQ(steps[2].trigger, Step::Trigger::Blocked);
    EXPECT_EQ(steps[2].actions.back().command, "swipe-down");
    EXPECT_EQ(steps[2].span(), 18);
    EXPECT_EQ(steps[3].trigger, Step::Trigger::Anchor);
    EXPECT_TRUE(steps[4].searchWait);
    EXPECT_EQ(steps[4].commands().size(), 0u);  // no stop until the search picks a length
    EXPECT_EQ(steps[5].commands().size(), 2u);  // stop-press, stop-release 120 frames later
    EXPECT_EQ(steps[5].span(), 120);
    EXPECT_TRUE(steps[6].searchThrow);
}

TEST(PlanScript, TriggersComeFromTheTraceOrRunOnPastItsEnd) {
    const std::vector<TraceFrame> trace = runningTrace(100);  // x from 116 to about 529
    Step at;
    at.x = 300;
    const int f = findTrigger(at, trace, 0);
    EXPECT_GE(trace[f - 1].x, 300);
    EXPECT_LT(trace[f - 2].x, 300);
    EXPECT_GT(findTrigger(at, trace, f), f);  // only after the previous step: estimated beyond the trace

    at.x = 529 + 250;  // a second beyond the end, at the running speed
    EXPECT_NEAR(findTrigger(at, trace, 0), 160, 2);

    std::vector<TraceFrame> wall = trace;
    wall[60].status = 0;
    wall[60].vx = 0;
    Step blocked;
    blocked.trigger = Step::Trigger::Blocked;
    EXPECT_EQ(findTrigger(blocked, wall, 0), 61);
    wall[40].dialog = true;
    wall[40].status = 0;
    wall[40].vx = 0;
    EXPECT_EQ(findTrigger(blocked, wall, 0), 61);  // standing in a dialog does not count
}

TEST(Search, AWaitOfStopsPressedAgainAFewFramesApartIsOneWait) {
    // Standing spells (first frame, length) on a running trace of 600 frames.
    struct Case {
        std::vector<std::pair<int, int>> spells;
        int longest, firstLong;
    };
    const Case cases[] = {
        {{{100, 115}}, 115, -1},
        {{{100, 116}}, 116, 100},
        {{{100, 60}, {163, 60}}, 123, 100},             // released for three frames: one wait
        {{{100, 60}, {163, 60}, {226, 60}}, 186, 100},  // and again
        {{{100, 60}, {172, 60}}, 60, -1},               // twelve frames of running between them: two
        {{{50, 30}, {200, 90}, {293, 40}}, 133, 200},
    };
    for (const Case& c : cases) {
        std::vector<TraceFrame> trace = runningTrace(600);
        for (const auto& [first, length] : c.spells)
            for (int f = first; f < first + length; ++f) trace[f - 1].status = 0;
        EXPECT_EQ(longestStand(trace), c.longest);
        EXPECT_EQ(firstLongStand(trace), c.firstLong);
    }
    // Standing in a dialog is no wait.
    std::vector<TraceFrame> paused = runningTrace(400);
    for (int f = 100; f < 300; ++f) {
        paused[f - 1].status = 0;
        paused[f - 1].dialog = f >= 150;
    }
    EXPECT_EQ(longestStand(paused), 50);
}

TEST(PlanScript, ScriptStartsAndListsCommandsInFrameOrder) {
    std::vector<std::string> errors;
    std::vector<Step> steps = parsePlan("x 1 tap +16 tap\nx 2 wait 30\nx 3 throw\n", errors);
    steps[0].frame = 100;
    steps[1].frame = 90;
    steps[2].frame = -1;  // not placed: left out
    const std::string script = renderScript(steps);
    EXPECT_EQ(script, "0 start\n90 stop-press\n100 tap\n116 tap\n120 stop-release\n");
    const auto parsed = parseScript("# header\n" + script);
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed[3], std::make_pair(116, std::string("tap")));
}

}  // namespace

// Windows on a small generated level: one jump over a three-cell gap.
namespace {

using namespace levelsearch;

SimConfig gapLevel() {
    const std::string dir = kbtest::makeTempDir("kobrisk-windows");
    const kblevels::Level level = kblevels::buildLevel(
        kblevels::parseLevelSource("rows 20\nfloor 5\nrun 20\npit 3\nrun 12\nfinish\n", "gap.txt"), 1);
    std::ofstream(dir + "/Level1.tmx", std::ios::binary) << kblevels::writeTmx(level);
    std::error_code ec;
    std::filesystem::copy_file(std::string(KOBRISK_LEVELS_ASSET_DIR) + "/sync_assets/kobrisk_tiles.png",
                               dir + "/kobrisk_tiles.png", ec);
    SimConfig c;
    c.simPath = KOBRISK_SIM_PATH;
    c.assetDir = KOBRISK_LEVELS_ASSET_DIR;
    c.workDir = dir;
    c.level = 1;
    c.mapFile = dir + "/Level1.tmx";
    return c;
}

bool finishes(const SimConfig& c, int tapFrame) {
    const RunResult r = runSim(c, "0 start\n" + std::to_string(tapFrame) + " tap\n", 3000, false);
    return r.ran && r.outcome == "complete";
}

TEST(Windows, AreTheConsecutiveFramesThatStillFinishAndCentringMovesToTheirMiddle) {
    const SimConfig c = gapLevel();
    // Tap when the hero is a cell short of the gap.
    const RunResult running = runSim(c, "0 start\n", 200, true);
    ASSERT_TRUE(running.ran) << running.error;
    int tap = 0;
    for (const TraceFrame& t : running.trace)
        if (t.x >= 20 * 32 - 32) {
            tap = t.f;
            break;
        }
    ASSERT_GT(tap, 0);
    ASSERT_TRUE(finishes(c, tap));

    WindowOptions options;
    options.jobs = 3;
    options.maxFrames = 3000;
    const WindowReport report = measureWindows(c, "0 start\n" + std::to_string(tap) + " tap\n", options);
    ASSERT_TRUE(report.ran);
    ASSERT_EQ(report.inputs.size(), 1u);  // "start" is not an input
    const InputWindow& w = report.inputs[0];
    EXPECT_EQ(w.frame, tap);
    EXPECT_GE(w.size(), 8);
    EXPECT_LT(w.size(), 61);
    // The edges are real: one frame beyond either fails, the last frame inside finishes.
    EXPECT_TRUE(finishes(c, tap - w.early));
    EXPECT_FALSE(finishes(c, tap - w.early - 1));
    EXPECT_TRUE(finishes(c, tap + w.late));
    EXPECT_FALSE(finishes(c, tap + w.late + 1));
    EXPECT_EQ(report.minWindow(), w.size());
    EXPECT_EQ(windowJson(1, report), "{\"level\":1,\"inputs\":1,\"minWindow\":" + std::to_string(w.size()) +
                                         ",\"p10Window\":" + std::to_string(w.size()) +
                                         ",\"medianWindow\":" + std::to_string(w.size()) + "}");

    // From the window's late edge, centring brings the tap back to its middle (searching far
    // enough to see the whole window from there).
    options.centre = true;
    options.reach = 2 * w.size();
    const WindowReport centred = measureWindows(c, "0 start\n" + std::to_string(tap + w.late) + " tap\n", options);
    ASSERT_TRUE(centred.ran);
    ASSERT_EQ(centred.inputs.size(), 1u);
    EXPECT_EQ(centred.inputs[0].size(), w.size());
    EXPECT_LE(std::abs(centred.inputs[0].early - centred.inputs[0].late), 1);
    EXPECT_NE(centred.script.find(std::to_string(centred.inputs[0].frame) + " tap"), std::string::npos);
    EXPECT_EQ(centred.base.outcome, "complete");

    // A script that does not finish has nothing to measure.
    EXPECT_FALSE(measureWindows(c, "0 start\n", options).ran);
}

TEST(Windows, PercentilesAreNearestRankAndTheMedianAveragesTheMiddlePair) {
    WindowReport r;
    for (int size : {9, 1, 5, 7, 3, 11, 13, 15, 17, 19, 21, 23})
        r.inputs.push_back({0, "tap", size / 2, size - 1 - size / 2});
    EXPECT_EQ(r.minWindow(), 1);
    EXPECT_EQ(r.p10Window(), 3);  // the 2nd of 12
    EXPECT_DOUBLE_EQ(r.medianWindow(), 12);
}

}  // namespace
