#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Scheduler.h"

namespace {

constexpr float kFrame = kbtest::kFrame;

TEST(Scheduler, UpdatesRunByPriorityThenTimersInOrder) {
    kb::Scheduler s;
    std::vector<std::string> log;
    int a = 0, b = 0, c = 0;
    s.schedule(
        &c, "timer", [&](float) { log.push_back("timer"); }, 0, kb::Scheduler::kRepeatForever, 0, false);
    s.scheduleUpdate(&a, 5, false, [&](float) { log.push_back("p5"); });
    s.scheduleUpdate(&b, -1, false, [&](float) { log.push_back("p-1"); });
    s.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"p-1", "p5", "timer"}));
}

TEST(Scheduler, IntervalsDelaysAndRepeatsCountInFrames) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        std::vector<int> firesAt;
    };
    std::vector<Case> cases = {
        {0.5f, kb::Scheduler::kRepeatForever, 0, 90, {30, 60, 90}},
        {0, 0, 1.0f, 90, {60}},         // once after one second
        {0.25f, 1, 0.1f, 60, {6, 21}},  // delay, then one repeat
        {0, kb::Scheduler::kRepeatForever, 0, 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        kb::Scheduler s;
        int target = 0;
        std::vector<int> fired;
        int frame = 0;
        s.schedule(
            &target, "t", [&](float) { fired.push_back(frame); }, c.interval, c.repeat, c.delay, false);
        for (frame = 1; frame <= c.frames; ++frame) s.update(kFrame);
        EXPECT_EQ(fired, c.firesAt) << "interval " << c.interval << " delay " << c.delay;
    }
}

TEST(Scheduler, CallbacksMayScheduleAndUnscheduleAnything) {
    kb::Scheduler s;
    int self = 0, other = 0, late = 0;
    int selfRuns = 0, otherRuns = 0, lateRuns = 0;
    s.schedule(
        &self, "self",
        [&](float) {
            ++selfRuns;
            s.unschedule(&self, "self");
            s.unscheduleAllForTarget(&other);
            s.schedule(
                &late, "late", [&](float) { ++lateRuns; }, 0, kb::Scheduler::kRepeatForever, 0, false);
            s.scheduleUpdate(&late, 0, false, [&](float) { ++lateRuns; });
        },
        0, kb::Scheduler::kRepeatForever, 0, false);
    s.schedule(
        &other, "o", [&](float) { ++otherRuns; }, 0, kb::Scheduler::kRepeatForever, 0, false);
    s.update(kFrame);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(otherRuns, 0) << "removed before its turn in the same tick";
    EXPECT_EQ(lateRuns, 0) << "new entries start next tick";
    s.update(kFrame);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(lateRuns, 2);
}

// The timer pass follows the updates: a timer an update schedules runs in the same tick.
TEST(Scheduler, ATimerAnUpdateSchedulesRunsInTheSameTick) {
    kb::Scheduler s;
    int updater = 0, timer = 0, runs = 0;
    s.scheduleUpdate(&updater, 0, false, [&](float) {
        s.unscheduleUpdate(&updater);
        s.schedule(
            &timer, "t", [&](float) { ++runs; }, 0, kb::Scheduler::kRepeatForever, 0, false);
    });
    s.update(kFrame);
    EXPECT_EQ(runs, 1);
}

// A running callback is called where it lies: replacing or removing it from inside (also from
// a tick run inside it) must leave it whole until it returns.
TEST(Scheduler, ACallbackReplacingOrRemovingItselfRunsToItsEnd) {
    kb::Scheduler s;
    int timer = 0, update = 0;
    std::vector<std::string> log;
    const std::string words(40, 'x');  // on the heap: a freed copy would not read back
    s.schedule(
        &timer, "t",
        [&, mine = words + "-timer"](float) {
            s.schedule(
                &timer, "t", [&](float) { log.push_back("new timer"); }, 0, kb::Scheduler::kRepeatForever, 0, false);
            log.push_back(mine);
        },
        0, kb::Scheduler::kRepeatForever, 0, false);
    s.scheduleUpdate(&update, 0, false, [&, mine = words + "-update"](float) {
        s.unscheduleUpdate(&update);
        s.update(0);  // a tick inside: compacting now would free this callback
        log.push_back(mine);
    });
    s.update(kFrame);
    s.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{words + "-update", words + "-timer", "new timer"}));
}

// A tick run inside a callback must not end the outer tick's walk early: an update scheduled
// after it waits at the end of the list, so no entry runs twice or is skipped.
TEST(Scheduler, ATickInsideACallbackLeavesTheOuterWalkWhole) {
    kb::Scheduler s;
    int a = 0, b = 0, late = 0;
    int aRuns = 0, bRuns = 0, lateRuns = 0;
    bool nested = false;
    s.scheduleUpdate(&a, 0, false, [&](float) {
        ++aRuns;
        if (nested) return;
        nested = true;
        s.update(0);
        s.scheduleUpdate(&late, -5, false, [&](float) { ++lateRuns; });  // sorts before this entry
    });
    s.scheduleUpdate(&b, 1, false, [&](float) { ++bRuns; });
    s.update(kFrame);
    EXPECT_EQ(aRuns, 2) << "once in the outer tick, once in the inner one";
    EXPECT_EQ(bRuns, 2);
    EXPECT_EQ(lateRuns, 0) << "new entries start next tick";
    s.update(kFrame);
    EXPECT_EQ(aRuns, 3);
    EXPECT_EQ(bRuns, 3);
    EXPECT_EQ(lateRuns, 1);
}

TEST(Scheduler, PausedTargetsKeepTheirState) {
    kb::Scheduler s;
    int t = 0;
    int runs = 0;
    s.schedule(
        &t, "x", [&](float) { ++runs; }, 0.5f, kb::Scheduler::kRepeatForever, 0, false);
    for (int i = 0; i < 20; ++i) s.update(kFrame);
    s.pauseTarget(&t);
    for (int i = 0; i < 100; ++i) s.update(kFrame);
    EXPECT_EQ(runs, 0);
    s.resumeTarget(&t);
    for (int i = 0; i < 10; ++i) s.update(kFrame);
    EXPECT_EQ(runs, 1) << "20 + 10 running frames make 0.5 s";
}

}  // namespace
