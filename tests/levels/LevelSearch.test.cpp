// The level search tool's plan: reading it, placing its steps on a trace, and the script it
// becomes.
#include <gtest/gtest.h>

#include "PlanScript.h"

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
