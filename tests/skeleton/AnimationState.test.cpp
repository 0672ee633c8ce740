/*
 * Steps an animation state frame by frame and checks which start, complete and end notifications
 * it sends, in what order and in which frame. Each test builds its own recorder, which owns the
 * skeleton data and the state, turns notifications into text and advances time in fixed steps. The
 * tests then compare that text, and the track times, with times worked out from the lengths of the
 * fixture's animations. A track has to be given an animation before the recorder runs, or there is
 * nothing to observe.
 */
#include <gtest/gtest.h>

#include "SkeletonFixtures.h"
#include "TestEnvironment.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

namespace {

using kb::AnimationState;
using kb::TrackEntry;
using kb::TrackEventType;

// Adding this step up in float is not exact, so something due at 0.5 s may fall on frame 30 or 31.
// The expectations on frames and times leave room for that.
constexpr float kStep = 1 / 60.f;

// A state over the fixture that writes every notification as "frame type name".
struct Recorder {
    // Declared before the state, which is built from it: members are initialised in this order and
    // destroyed in reverse, so the data outlives the state.
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    AnimationState state{data.get()};
    std::vector<std::string> events;
    // Stays 0 until the first run, so what setAnimation reports straight away is recorded as frame
    // 0.
    int frame = 0;
    Recorder() {
        // The callback holds this recorder's address, so the recorder must stay where it was built
        // for as long as the state can notify.
        state.setListener([this](TrackEntry* e, TrackEventType type) {
            const char* t = type == TrackEventType::START      ? "start"
                            : type == TrackEventType::COMPLETE ? "complete"
                                                               : "end";
            events.push_back(std::to_string(frame) + " " + t + " " + e->getAnimationName());
        });
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so everything reported during the n-th update carries the
            // number n.
            ++frame;
            state.update(kStep);
        }
    }
    // Matches the end of the line, so the frame number does not matter: "complete short" finds "31
    // complete short". Pass the type as well as the name, since "short" alone would count its
    // start, completion and end together.
    size_t count(const std::string& suffix) const {
        size_t n = 0;
        for (const std::string& e : events)
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
        return n;
    }
    // Gives the frame of the first match, or -1 if there is none. std::stoi stops at the space
    // after the number, so "31 end short" gives 31.
    int frameOf(const std::string& suffix) const {
        for (const std::string& e : events)
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                return std::stoi(e);
        return -1;
    }
};

TEST(AnimationStateTest, NonLoopingCompletesOnceEndsOnceAndHoldsItsLastPose) {
    Recorder r;
    TrackEntry* entry = r.state.setAnimation(0, "short", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(r.events, std::vector<std::string>{"0 start short"});
    // 120 frames are 2 s, four times the length of "short", so a second completion or end would
    // show up in the counts.
    r.run(120);
    EXPECT_EQ(r.count("complete short"), 1u);
    EXPECT_EQ(r.count("end short"), 1u);
    int done = r.frameOf("complete short");
    EXPECT_GE(done, 30);  // 0.5 s of 1/60 s steps
    EXPECT_LE(done, 31);
    EXPECT_EQ(r.frameOf("end short"), done);  // right after its completion
    // Still current, still showing its last key; replacing it does not end it again.
    ASSERT_EQ(r.state.getCurrent(0), entry);
    EXPECT_TRUE(entry->isEnded());
    kb::Skeleton skeleton(r.data.get());
    r.state.apply(skeleton);
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(skeleton.findBone("body")->worldX, 15);
    r.state.setAnimation(0, "idle", true);
    EXPECT_EQ(r.count("end short"), 1u);
}

TEST(AnimationStateTest, LoopingCompletesEveryLoopAndEndsOnlyWhenReplaced) {
    Recorder r;
    r.state.setAnimation(0, "idle", true);
    // The loop's end is passed at 1, 2 and 3 s, which gives three completions and leaves 0.5 s of
    // the fourth round.
    r.run(210);  // 3.5 s of a 1 s loop
    EXPECT_EQ(r.count("complete idle"), 3u);
    EXPECT_EQ(r.count("end idle"), 0u);
    EXPECT_NEAR(r.state.getCurrent(0)->getAnimationTime(), 0.5f, 1e-3);
    r.state.setAnimation(0, "move", false);
    EXPECT_EQ(r.count("end idle"), 1u);
    EXPECT_EQ(r.events.back(), "210 start move");
}

TEST(AnimationStateTest, QueuedEntryStartsExactlyWhenTheFirstCompletes) {
    Recorder r;
    r.state.setAnimation(0, "short", false);
    TrackEntry* queued = r.state.addAnimation(0, "idle", true, 0);
    ASSERT_NE(queued, nullptr);
    // A delay of 0 is replaced by the time left to the end of the entry before it, here the full
    // 0.5 s of "short".
    EXPECT_FLOAT_EQ(queued->getDelay(), 0.5f);
    EXPECT_EQ(r.state.getCurrent(0)->getAnimationName(), "short");
    int frames = 0;
    // The limit of 100 frames keeps the loop finite if the handover never comes.
    while (r.state.getCurrent(0)->getAnimationName() == "short" && frames < 100) {
        r.run(1);
        ++frames;
    }
    int f = r.frame;
    std::vector<std::string> expected = {"0 start short", std::to_string(f) + " complete short",
                                         std::to_string(f) + " end short", std::to_string(f) + " start idle"};
    // Comparing the whole list checks the order within the frame, and also that nothing else was
    // reported.
    EXPECT_EQ(r.events, expected);
    // The rest of that frame's time already counts for the new entry.
    EXPECT_NEAR(r.state.getCurrent(0)->getTrackTime(), f * kStep - 0.5f, 1e-4);
    // With a handover on frame 30 the remainder is about 0, on frame 31 just under one step.
    EXPECT_LT(r.state.getCurrent(0)->getTrackTime(), kStep);
}

TEST(AnimationStateTest, QueueingAfterLoopsAndWithDelays) {
    struct Case {
        const char* first;
        bool loop;
        float runBefore, delay, startsAt;
    };
    // The second row traced: 0.25 s into a 1 s loop the entry would hand over at 1 s, and the
    // delay of -0.5 moves that to 0.5 s, about frame 30.
    const Case cases[] = {
        {"idle", true, 1.25f, 0, 2.0f},      // a looping entry hands over at the end of its current loop
        {"idle", true, 0.25f, -0.5f, 0.5f},  // a negative delay starts that much before the end
        {"short", false, 0, 0.2f, 0.2f},     // a positive delay counts from the previous entry's start
        {"short", false, 0.75f, 0, 0.75f},   // after a finished entry: at once
    };
    for (const Case& c : cases) {
        Recorder r;
        r.state.setAnimation(0, c.first, c.loop);
        // Rounded, not cut off, so a product just below a whole number does not lose a frame; 1.25
        // s gives 75 frames.
        r.run(static_cast<int>(std::lround(c.runBefore * 60)));
        r.state.addAnimation(0, "move", false, c.delay);
        // Another 4 s, well past the latest start expected in the table, at 2 s.
        r.run(240);
        SCOPED_TRACE(std::string(c.first) + " delay " + std::to_string(c.delay));
        int start = r.frameOf("start move");
        EXPECT_NEAR(start * kStep, c.startsAt, kStep + 1e-4);
        EXPECT_EQ(r.count("end " + std::string(c.first)), 1u);
    }
}

TEST(AnimationStateTest, EmptyTrackQueueStartsAtOnceOrAfterItsDelay) {
    Recorder r;
    TrackEntry* entry = r.state.addAnimation(1, "idle", true, 0.5f);
    // With nothing before it the entry is current and reported as started at once; the delay only
    // holds back its time.
    ASSERT_EQ(r.state.getCurrent(1), entry);
    EXPECT_EQ(r.events, std::vector<std::string>{"0 start idle"});
    r.run(15);
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0);  // still waiting
    // 45 frames in all are 0.75 s; less the delay of 0.5 s, that leaves 0.25 s on the track.
    r.run(30);
    EXPECT_GT(entry->getTrackTime(), 0);
    EXPECT_NEAR(entry->getTrackTime(), 0.25f, 1e-3);
}

TEST(AnimationStateTest, ReplacingEndsTheOldEntryAndDropsWhatWasQueued) {
    Recorder r;
    r.state.setAnimation(0, "idle", true);
    r.state.addAnimation(0, "short", false, 0);
    r.run(10);
    r.state.setAnimation(0, "move", false);
    // Long enough for "short" to have started at the 1 s loop end if it were still queued.
    r.run(120);
    EXPECT_EQ(r.count("end idle"), 1u);
    EXPECT_EQ(r.count("start short"), 0u);  // never started, never notified
    EXPECT_EQ(r.state.getCurrent(0)->getAnimationName(), "move");
}

TEST(AnimationStateTest, ListenersRunAfterTheWalkAndMayChangeTracks) {
    Recorder r;
    std::vector<std::string> order;
    TrackEntry* entry = r.state.setAnimation(0, "short", false);
    entry->setCompleteListener([&](TrackEntry* e) {
        order.push_back("own complete");
        // What the game's completion handlers do: look at what is current, then play the next.
        if (r.state.getCurrent(e->getTrackIndex())->getAnimationName() == "short")
            r.state.setAnimation(0, "idle", true);
    });
    entry->setEndListener([&](TrackEntry*) { order.push_back("own end"); });
    r.run(40);
    EXPECT_EQ(r.count("complete short"), 1u);
    EXPECT_EQ(r.count("end short"), 1u);  // replaced from inside its completion: still one end
    EXPECT_EQ(r.count("start idle"), 1u);
    EXPECT_EQ(r.state.getCurrent(0)->getAnimationName(), "idle");
    EXPECT_EQ(order, (std::vector<std::string>{"own complete", "own end"}));
}

TEST(AnimationStateTest, ClearingEndsWhatPlays) {
    Recorder r;
    r.state.setAnimation(0, "idle", true);
    // Track 1 never gets an entry, so tracks need not be filled without gaps.
    r.state.setAnimation(2, "move", true);
    r.state.clearTrack(2);
    EXPECT_EQ(r.state.getCurrent(2), nullptr);
    EXPECT_EQ(r.count("end move"), 1u);
    r.state.clearTracks();
    EXPECT_EQ(r.state.getCurrent(0), nullptr);
    EXPECT_EQ(r.count("end idle"), 1u);
    r.state.clearTrack(7);  // no such track: nothing happens
    r.run(5);
    // Two starts and two ends; the five frames run on empty tracks add nothing.
    EXPECT_EQ(r.events.size(), 4u);
}

TEST(AnimationStateTest, UnknownAnimationIsNullAndChangesNothing) {
    Recorder r;
    r.state.setAnimation(0, "idle", true);
    kbtest::LogCapture log;
    EXPECT_EQ(r.state.setAnimation(0, "dance", false), nullptr);
    EXPECT_EQ(r.state.addAnimation(0, "dance", false, 0), nullptr);
    EXPECT_EQ(r.state.setAnimation(-1, "idle", false), nullptr);
    // One line for each refused call, including the negative track, where the animation itself is
    // known.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("dance"));
    EXPECT_EQ(r.state.getCurrent(0)->getAnimationName(), "idle");
    EXPECT_EQ(r.state.getCurrent(0)->getNext(), nullptr);
    EXPECT_EQ(r.count("end idle"), 0u);
}

TEST(AnimationStateTest, TimeScalesSpeedUpTracks) {
    Recorder r;
    r.state.setTimeScale(2);
    TrackEntry* entry = r.state.setAnimation(0, "idle", true);
    entry->setTimeScale(0.5f);
    r.run(60);
    // The two scales multiply: 2 × 0.5 = 1, so 60 frames advance 1 s. With the state back at 1,
    // the next 60 add only 0.5 s.
    EXPECT_NEAR(entry->getTrackTime(), 1.0f, 1e-3);
    r.state.setTimeScale(1);
    r.run(60);
    EXPECT_NEAR(entry->getTrackTime(), 1.5f, 1e-3);
    EXPECT_EQ(r.count("complete idle"), 1u);
}

// A looping entry counts the loops it passed from where its time was last: also after its time
// ran back, or after it was made looping once past its end.
TEST(AnimationStateTest, LoopsAreCountedFromWhereTheTimeWas) {
    struct Step {
        float timeScale;
        bool loop;
        int frames;
        size_t completions;  // in all, after this step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case the time goes 1.5, 0.5, 1.5, 2.5 s: running back adds no completion, and
    // passing 1 s again counts again. In the second, 2.5 s without looping completes once; then
    // 3.1 s passes the loop end at 3 s, and 3.6 s passes none.
    const Case cases[] = {
        {"back over a loop's end and forward again",
         {{1, true, 90, 1}, {-1, true, 60, 1}, {1, true, 60, 2}, {1, true, 60, 3}}},
        {"looping only once past the end", {{1, false, 150, 1}, {1, true, 36, 2}, {1, true, 30, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        TrackEntry* entry = r.state.setAnimation(0, "idle", c.steps[0].loop);
        for (const Step& step : c.steps) {
            entry->setTimeScale(step.timeScale);
            entry->setLoop(step.loop);
            r.run(step.frames);
            EXPECT_EQ(r.count("complete idle"), step.completions) << "at frame " << r.frame;
        }
    }
}

}  // namespace
