/*
 * Checks which touching pairs a contact listener hears about, in what order, and what happens when
 * a callback changes the world. ContactTest registers a Recorder's listener on a node of the
 * scene. Most tests then drop a box on a static floor with dropOnFloor, run frames, and compare
 * the recorder's counters with where the box ended up. A test that acts from inside a callback
 * sets onBegin or onPostSolve before running frames. The mask rules, the balance of begins and
 * separates, and the lifetime of removed objects are all read off those counters and the live Ref
 * count.
 */
#include "physics/PhysicsContact.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "TestEnvironment.h"
#include "physics/PhysicsShape.h"

using kb::Node;
using kb::PhysicsBody;
using kb::PhysicsContact;
using kb::Vec2;

namespace {

// A pair is reported only if each contactTest mask holds the other's category. Hero and ground
// pass: 0x6fefa contains 0x8 and 0x20005 contains 0x1. The field order matters, as the constants
// below fill it by position.
struct Masks {
    uint32_t category, contactTest, collision;
};

// Counts what a listener hears; each hook may run an action once.
struct Recorder {
    int begins = 0, preSolves = 0, postSolves = 0, separates = 0;
    bool beginResult = true;
    std::function<void(PhysicsContact&)> onBegin, onPostSolve;
    std::vector<Node*> nodesSeen;

    // The lambdas keep a pointer to this recorder, so it must stay at its address for as long as
    // the listener can be called.
    kb::EventListenerPhysicsContact* makeListener() {
        auto* l = kb::EventListenerPhysicsContact::create();
        l->onContactBegin = [this](PhysicsContact& c) {
            ++begins;
            see(c);
            // The exchange empties the hook before the action runs, so a callback raised by the
            // action itself cannot start it a second time. The counter has already gone up, so the
            // action sees its own begin counted.
            if (onBegin) std::exchange(onBegin, nullptr)(c);
            return beginResult;
        };
        l->onContactPreSolve = [this](PhysicsContact& c, kb::PhysicsContactPreSolve&) {
            ++preSolves;
            see(c);
            return true;
        };
        l->onContactPostSolve = [this](PhysicsContact& c, const kb::PhysicsContactPostSolve&) {
            ++postSolves;
            see(c);
            if (onPostSolve) std::exchange(onPostSolve, nullptr)(c);
        };
        l->onContactSeparate = [this](PhysicsContact& c) {
            ++separates;
            see(c);
        };
        return l;
    }
    // Touching the nodes proves they are alive (the sanitizers catch a freed one).
    void see(PhysicsContact& c) {
        for (PhysicsBody* b : {c.getShapeA()->getBody(), c.getShapeB()->getBody()}) {
            // A failed ASSERT returns from see() only, and needs a void function, which is why
            // this check is not written inside the lambdas that return bool.
            ASSERT_NE(b->getNode(), nullptr);
            nodesSeen.push_back(b->getNode());
            (void)b->getNode()->getName().size();
        }
    }
};

class ContactTest : public kbtest::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // Assigned in place, so its address stays the same. The table tests call SetUp again by
        // hand, and counts or hooks left from the previous case must not carry over.
        recorder = Recorder{};
        listenerNode = Node::create();
        scene->addChild(listenerNode);
        world->addContactListener(recorder.makeListener(), listenerNode);
    }
    /// A box dropped from just above a static floor box.
    void dropOnFloor(const Masks& faller, const Masks& floor) {
        // The floor's top is at y = 10 and the faller's bottom at 15, so it drops 5 and lands
        // after about a dozen steps, well within the frames the tests run.
        floorNode = addBox({0, 0}, {200, 20}, false);
        setMasks(floorNode->getPhysicsBody(), floor);
        fallerNode = addBox({0, 25}, {20, 20}, true);
        fallerNode->setName("faller");
        fallerNode->getPhysicsBody()->setRotationEnable(false);
        setMasks(fallerNode->getPhysicsBody(), faller);
    }
    static void setMasks(PhysicsBody* b, const Masks& m) {
        b->setCategoryBitmask(m.category);
        b->setContactTestBitmask(m.contactTest);
        b->setCollisionBitmask(m.collision);
    }
    // A resting faller has its centre near 10 + 10 = 20; one that passed through is hundreds of
    // units below after 40 frames.
    bool restsOnFloor() const { return fallerNode->getPositionY() > 15; }

    Recorder recorder;
    Node* listenerNode = nullptr;
    Node* floorNode = nullptr;
    Node* fallerNode = nullptr;
};

// Masks of the game's kinds, as the tests know them.
constexpr Masks kHero{0x1, 0x6fefa, 0x1a};
constexpr Masks kGround{0x8, 0x20005, 0x2001};
constexpr Masks kCrazyDog{0x2000, 0x10005, 0x1a};
constexpr Masks kKunai{0x4, 0x33e1a, 0};
constexpr Masks kBorder{0x10000, 0xafe04, 0};
// The same masks the factories give a new body.
constexpr Masks kDefaults{0xFFFFFFFF, 0, 0xFFFFFFFF};
// The ground with its contact mask cleared. The hero still names 0x8, but with nothing named in
// return the pair goes unreported while it collides as before.
constexpr Masks kSilenced{0x8, 0, 0x2001};

TEST_F(ContactTest, MasksDecideReportAndCollision) {
    struct Case {
        const char* name;
        Masks faller, floor;
        bool reported, collides;
    } cases[] = {
        {"hero on ground", kHero, kGround, true, true},
        {"border and hero: one direction only", kBorder, kHero, false, false},
        {"hero and border: one direction only", kHero, kBorder, false, false},
        {"crazy dog on ground: collides unreported", kCrazyDog, kGround, false, true},
        {"kunai through ground: reported, no push", kKunai, kGround, true, false},
        {"defaults: collide, report nothing", kDefaults, kDefaults, false, true},
        {"contact mask 0 silences", kHero, kSilenced, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the world the framework or the previous case set up, so each case starts with fresh
        // bodies and zero counts.
        TearDown();
        SetUp();
        dropOnFloor(c.faller, c.floor);
        frames(40);
        EXPECT_EQ(recorder.begins > 0, c.reported);
        EXPECT_EQ(restsOnFloor(), c.collides);
        // Solving is heard of only for a pair that is both reported and pushed apart: the kunai
        // gets a begin and a separate, but no solve callbacks.
        EXPECT_EQ(recorder.preSolves > 0, c.reported && c.collides);
        EXPECT_EQ(recorder.postSolves > 0, c.reported && c.collides);
        if (!c.collides) {
            EXPECT_EQ(recorder.separates, recorder.begins);  // fell through and left
        }
    }
}

TEST_F(ContactTest, BeginFalsePassesThroughAndStillSeparates) {
    recorder.beginResult = false;
    dropOnFloor(kHero, kGround);
    frames(40);
    EXPECT_FALSE(restsOnFloor());
    // One begin, not one per step: the refusal holds until the pair separates.
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.preSolves, 0);
    EXPECT_EQ(recorder.postSolves, 0);
    EXPECT_EQ(recorder.separates, 1);
}

TEST_F(ContactTest, ContactNamesShapesNodesNormalAndPoints) {
    dropOnFloor(kHero, kGround);
    std::vector<std::string> names;
    Vec2 normal;
    int points = 0;
    Vec2 point;
    recorder.onBegin = [&](PhysicsContact& c) {
        names = {c.getShapeA()->getBody()->getNode()->getName(), c.getShapeB()->getBody()->getNode()->getName()};
        bool fallerIsA = names[0] == "faller";
        // The contact's normal runs from shape A to shape B, and the order of the shapes is not
        // fixed, so it is turned round when the faller is B.
        normal = fallerIsA ? c.getNormal() : -c.getNormal();  // from the faller towards the floor
        points = c.getPointCount();
        point = c.getPoint(0);
        EXPECT_EQ(c.getEventCode(), PhysicsContact::EventCode::BEGIN);
        EXPECT_EQ(c.getWorld(), world);
    };
    frames(20);
    // Stops here if no begin came, before names is indexed.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE((names[0] == "faller") != (names[1] == "faller"));
    EXPECT_NEAR(normal.x, 0, 1e-4);
    EXPECT_NEAR(normal.y, -1, 1e-4);
    // A flat side landing on a flat side touches at two points, near the floor's top at y = 10 and
    // within the faller's half width of 10.
    EXPECT_EQ(points, 2);
    EXPECT_NEAR(point.y, 10, 1.0);
    EXPECT_LE(std::abs(point.x), 10.5f);
}

// What game code does from inside its callbacks, each from begin and from post-solve.
TEST_F(ContactTest, ChangesInsideCallbacksAreSafeAndSilenceThePair) {
    enum class Action { RemoveOtherBody, ClearMasks, RemoveOtherNode, RemoveOwnNode, DetachBody };
    const char* actionNames[] = {"remove other body", "clear masks", "remove other node", "remove own node",
                                 "detach body"};
    for (bool inBegin : {true, false}) {
        for (Action action : {Action::RemoveOtherBody, Action::ClearMasks, Action::RemoveOtherNode,
                              Action::RemoveOwnNode, Action::DetachBody}) {
            SCOPED_TRACE(std::string(inBegin ? "begin: " : "post-solve: ") + actionNames[static_cast<int>(action)]);
            TearDown();
            SetUp();
            // Taken after SetUp and before the drop, so the drop adds exactly four Refs: two nodes
            // and their two bodies.
            long liveBefore = kb::Ref::getLiveCount();
            dropOnFloor(kHero, kGround);
            int beginsAtAction = -1, presAtAction = -1, postsAtAction = -1;
            auto act = [&](PhysicsContact& c) {
                // Both bodies are found before the action runs, since afterwards a body may have
                // lost its node.
                PhysicsBody* faller = c.getShapeA()->getBody()->getNode() == fallerNode ? c.getShapeA()->getBody()
                                                                                        : c.getShapeB()->getBody();
                PhysicsBody* floor =
                    faller == c.getShapeA()->getBody() ? c.getShapeB()->getBody() : c.getShapeA()->getBody();
                switch (action) {
                    case Action::RemoveOtherBody: floor->removeFromWorld(); break;
                    case Action::ClearMasks:
                        faller->setContactTestBitmask(0);
                        faller->setCollisionBitmask(0);
                        break;
                    case Action::RemoveOtherNode: floorNode->removeFromParent(); break;
                    case Action::RemoveOwnNode: fallerNode->removeFromParent(); break;
                    case Action::DetachBody: fallerNode->setPhysicsBody(nullptr); break;
                }
                // Read after the action, with the current callback included. Any later increase
                // means the changed pair was still being reported. The starting -1 shows an action
                // that never ran.
                beginsAtAction = recorder.begins;
                presAtAction = recorder.preSolves;
                postsAtAction = recorder.postSolves;
            };
            (inBegin ? recorder.onBegin : recorder.onPostSolve) = act;
            frames(40);
            ASSERT_GE(beginsAtAction, 1);
            EXPECT_EQ(recorder.begins, beginsAtAction);
            EXPECT_EQ(recorder.preSolves, presAtAction);
            EXPECT_EQ(recorder.postSolves, postsAtAction);
            // Every reported begin is balanced, except for a body taken off its node.
            EXPECT_EQ(recorder.separates, action == Action::DetachBody ? 0 : 1);
            // Whatever was let go is freed once the step is over: two Refs (node and body) per
            // removed node, one for a detached body.
            director->mainLoop(1.0f / 60);
            // Removing the body from the world or clearing masks frees nothing, as the node keeps
            // its body. After a node removal, floorNode or fallerNode points to a freed node until
            // the next drop sets it again.
            long freed = action == Action::RemoveOtherNode || action == Action::RemoveOwnNode ? 2
                         : action == Action::DetachBody                                       ? 1
                                                                                              : 0;
            EXPECT_EQ(kb::Ref::getLiveCount(), liveBefore + 4 - freed);
        }
    }
}

TEST_F(ContactTest, BodiesMadeInsideACallbackJoinWhenTheStepEnds) {
    dropOnFloor(kHero, kGround);
    size_t countInside = 0;
    recorder.onBegin = [&](PhysicsContact&) {
        addBox({300, 300}, {10, 10}, true);  // an object produced by the hit
        countInside = world->getBodyCount();
        EXPECT_TRUE(world->isLocked());
    };
    frames(20);
    // Inside the callback only floor and faller count; the third body is in its node at once but
    // waits for the world to unlock.
    EXPECT_EQ(countInside, 2u);
    EXPECT_EQ(world->getBodyCount(), 3u);
    EXPECT_FALSE(world->isLocked());
}

TEST_F(ContactTest, RemovingATouchingBodyOutsideAStepSeparatesAtOnce) {
    dropOnFloor(kHero, kGround);
    frames(20);
    ASSERT_EQ(recorder.begins, 1);
    ASSERT_EQ(recorder.separates, 0);
    // No step is running, so the separate arrives within this call, while the body still has its
    // node, as see() demands. The later frames must not repeat it.
    fallerNode->removeFromParent();
    EXPECT_EQ(recorder.separates, 1);
    frames(5);
    EXPECT_EQ(recorder.separates, 1);
}

TEST_F(ContactTest, MisuseIsLoggedAndIgnored) {
    kbtest::LogCapture log;
    world->addContactListener(nullptr, listenerNode);
    world->addContactListener(kb::EventListenerPhysicsContact::create(), nullptr);
    EXPECT_EQ(world->getContactListenerCount(), 1u);
    EXPECT_TRUE(log.contains("addContactListener"));
    dropOnFloor(kHero, kGround);
    // The nested step is refused with a log line, and the outer step carries on: the box lands
    // with a single begin.
    recorder.onBegin = [&](PhysicsContact&) { world->step(1.0f / 180); };
    frames(20);
    EXPECT_TRUE(log.contains("inside a step"));
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_TRUE(restsOnFloor());
}

TEST_F(ContactTest, ListenerFollowsItsNode) {
    dropOnFloor(kHero, kGround);
    // Pausing the node mutes its listener but keeps it registered; only removing the node lowers
    // the count.
    listenerNode->pause();
    frames(20);
    EXPECT_EQ(recorder.begins, 0);
    EXPECT_EQ(world->getContactListenerCount(), 1u);
    listenerNode->removeFromParent();  // clean-up drops the listener
    EXPECT_EQ(world->getContactListenerCount(), 0u);
    frames(2);
    EXPECT_EQ(recorder.preSolves, 0);
}

TEST_F(ContactTest, TargetRemovedByTheFirstOfTwoKunaiReportsNothingMore) {
    // Both kunai reach the target in the same step; the first begin removes it, so the second
    // pair is never reported.
    Node* target = addBox({0, 0}, {20, 20}, false);
    setMasks(target->getPhysicsBody(), {0x200, 0x4, 0});
    // Each kunai starts with a gap of 1 to the target (15 - 4 - 10) and moves 300 / 180, about
    // 1.67, per step, so both overlap it in the first step.
    for (float x : {-15.0f, 15.0f}) {
        Node* k = addBox({x, 0}, {8, 4}, true);
        setMasks(k->getPhysicsBody(), kKunai);
        k->getPhysicsBody()->setGravityEnable(false);
        k->getPhysicsBody()->setVelocity({x < 0 ? 300.0f : -300.0f, 0});
    }
    recorder.onBegin = [&](PhysicsContact&) { target->removeFromParent(); };
    frames(10);
    // The kunai later cross each other without adding a begin, because their contact mask 0x33e1a
    // lacks their own category 0x4.
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.separates, 1);
    EXPECT_EQ(recorder.preSolves, 0);
}

}  // namespace
