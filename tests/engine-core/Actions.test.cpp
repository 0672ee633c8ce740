/*
 * Checks that actions run on a node finish on the exact frame their duration gives, leave the
 * exact end value, and fire their callbacks on time. Nodes are put into the fixture's running
 * scene, and time moves when frames() steps the director by 1/60 s, so a duration in seconds times
 * 60 is the expected frame count. The remaining tests cover repeating, pausing and stopping, the
 * end points of the easing curves, and how long an action holds on to its node.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "actions/Actions.h"
#include "core/Node.h"

namespace {

using kbtest::CoreFixture;

class ActionsTest : public CoreFixture {
protected:
    kb::Node* node() {
        kb::Node* n = kb::Node::create();
        scene->addChild(n);
        return n;
    }
    /// Frames until the node has no running action.
    int framesUntilDone(kb::Node* n, int limit = 1000) {
        // The limit ends the wait for an action that would run forever; the limit itself is then
        // returned, which fails a comparison with a shorter expected count.
        int f = 0;
        while (n->getNumberOfRunningActions() > 0 && f < limit) {
            frames(1);
            ++f;
        }
        return f;
    }
};

TEST_F(ActionsTest, IntervalActionsEndExactlyOnTheirFrame) {
    // The action is built by a function just before its node runs it, so it does not have to
    // outlive the frames stepped for earlier rows.
    struct Case {
        const char* name;
        std::function<kb::Action*()> make;
        int frames;
        std::function<void(kb::Node*)> check;
    };
    // Frames are seconds times 60. Instant steps add none: the sequence takes (0.2 + 0.3) * 60 =
    // 30 with its Hide included. A spawn lasts as long as its longest part, 60 here, and four
    // repeats of 0.25 s also make 60. RotateTo 270 ends at -90, the same direction reached by the
    // shorter turn, while RotateBy keeps the full 450.
    std::vector<Case> cases = {
        {"MoveBy", [] { return kb::MoveBy::create(1.0f, kb::Vec2(60, -30)); }, 60,
         [](kb::Node* n) { EXPECT_EQ(n->getPosition(), kb::Vec2(60, -30)); }},
        {"MoveTo", [] { return kb::MoveTo::create(0.5f, kb::Vec2(10, 20)); }, 30,
         [](kb::Node* n) { EXPECT_EQ(n->getPosition(), kb::Vec2(10, 20)); }},
        {"ScaleTo", [] { return kb::ScaleTo::create(0.25f, 2.0f, 0.5f); }, 15,
         [](kb::Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 2);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
         }},
        {"ScaleBy", [] { return kb::ScaleBy::create(0.1f, 3.0f); }, 6,
         [](kb::Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 3); }},
        {"RotateBy", [] { return kb::RotateBy::create(1.0f, 450); }, 60,
         [](kb::Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 450); }},
        {"RotateTo", [] { return kb::RotateTo::create(0.5f, 270); }, 30,
         [](kb::Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -90); }},
        {"FadeOut", [] { return kb::FadeOut::create(0.3f); }, 18, [](kb::Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [] { return kb::FadeTo::create(0.2f, 100); }, 12,
         [](kb::Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"Delay", [] { return kb::DelayTime::create(1.5f); }, 90, [](kb::Node*) {}},
        {"Blink", [] { return kb::Blink::create(1.0f, 5); }, 60, [](kb::Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Sequence",
         [] {
             return kb::Sequence::create(kb::DelayTime::create(0.2f), kb::MoveBy::create(0.3f, kb::Vec2(5, 0)),
                                         kb::Hide::create());
         },
         30,
         [](kb::Node* n) {
             EXPECT_FLOAT_EQ(n->getPositionX(), 5);
             EXPECT_FALSE(n->isVisible());
         }},
        {"Spawn", [] { return kb::Spawn::create(kb::MoveBy::create(0.5f, kb::Vec2(0, 9)), kb::FadeOut::create(1.0f)); },
         60,
         [](kb::Node* n) {
             EXPECT_FLOAT_EQ(n->getPositionY(), 9);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Repeat", [] { return kb::Repeat::create(kb::MoveBy::create(0.25f, kb::Vec2(1, 0)), 4); }, 60,
         [](kb::Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 4); }},
        {"Ease", [] { return kb::EaseElasticOut::create(kb::MoveTo::create(0.5f, kb::Vec2(100, 0))); }, 30,
         [](kb::Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 100); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        kb::Node* n = node();
        n->runAction(c.make());
        EXPECT_EQ(framesUntilDone(n), c.frames);
        c.check(n);
        n->removeFromParent();
    }
}

// The callback reads the loop's counter when it runs, so calledAt holds the number of the frame in
// progress; -1 would mean it did not run. A delay of 1.5 s gives frame 90.
TEST_F(ActionsTest, SequenceCallsRunOnTheFrameTheirDelayEnds) {
    kb::Node* n = node();
    int calledAt = -1, frame = 0;
    n->runAction(kb::Sequence::create(kb::DelayTime::create(1.5f), kb::CallFunc::create([&] { calledAt = frame; })));
    for (frame = 1; frame <= 100; ++frame) frames(1);
    EXPECT_EQ(calledAt, 90);
}

TEST_F(ActionsTest, RepeatForeverRunsUntilStoppedAndPauseHolds) {
    kb::Node* n = node();
    int calls = 0;
    n->runAction(kb::RepeatForever::create(
        kb::Sequence::create(kb::DelayTime::create(0.1f), kb::CallFunc::create([&] { ++calls; }))));
    frames(60);
    // One round is 0.1 s, or six frames, so 60 frames give ten calls with no drift from round to
    // round.
    EXPECT_EQ(calls, 10);
    n->pause();
    frames(60);
    EXPECT_EQ(calls, 10);
    n->resume();
    // Pausing must not lose or add time: one full round after resuming brings exactly one more
    // call.
    frames(6);
    EXPECT_EQ(calls, 11);
    n->stopAllActions();
    frames(30);
    EXPECT_EQ(calls, 11);
}

TEST_F(ActionsTest, EasesStartAtZeroAndEndAtOne) {
    // The elastic curves take a second argument, so lambdas fix it to fit the one-argument
    // signature.
    std::vector<std::pair<const char*, std::function<float(float)>>> curves = {
        {"sineIn", kb::ease::sineIn},
        {"sineOut", kb::ease::sineOut},
        {"sineInOut", kb::ease::sineInOut},
        {"expOut", kb::ease::exponentialOut},
        {"expInOut", kb::ease::exponentialInOut},
        {"backIn", kb::ease::backIn},
        {"backOut", kb::ease::backOut},
        {"backInOut", kb::ease::backInOut},
        {"bounceIn", kb::ease::bounceIn},
        {"bounceOut", kb::ease::bounceOut},
        {"bounceInOut", kb::ease::bounceInOut},
        {"elasticOut", [](float t) { return kb::ease::elasticOut(t, 0.3f); }},
        {"elasticIn", [](float t) { return kb::ease::elasticIn(t, 0.3f); }},
        {"elasticInOut", [](float t) { return kb::ease::elasticInOut(t, 0.45f); }},
    };
    for (auto& [name, f] : curves) {
        EXPECT_NEAR(f(0), 0, 1e-3) << name;
        EXPECT_NEAR(f(1), 1, 1e-3) << name;
    }
    kb::Node* n = node();
    n->runAction(kb::EaseInOut::create(kb::MoveTo::create(1.0f, kb::Vec2(100, 0)), 2));
    frames(30);
    // The curve is symmetric, so half the time gives half the distance: frame 30 of 60 is at 50 of
    // 100.
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
}

TEST_F(ActionsTest, ActionKeepsItsTargetAliveUntilItEnds) {
    // Counted before the node exists, so the final comparison covers the node and its actions: a
    // reference left behind would raise the count.
    long before = kb::Ref::getLiveCount();
    kb::Node* n = node();
    n->runAction(kb::Sequence::create(kb::DelayTime::create(0.1f), kb::RemoveSelf::create(), kb::CallFunc::create([n] {
                                          EXPECT_EQ(n->getParent(), nullptr);  // still alive after removing itself
                                      })));
    frames(10);
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

}  // namespace
