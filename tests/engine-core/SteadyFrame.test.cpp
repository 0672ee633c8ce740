// A running scene in steady state allocates nothing per frame: update entries and timers whose
// callbacks do not fit in a std::function's own storage, keys longer than a short string, targets
// paused and resumed every frame, running actions, a draw queue sorted every frame, and objects
// made and dropped every frame once some have gone.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AllocationCounter.h"
#include "CoreFixture.h"
#include "actions/Actions.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"

namespace {

using SteadyFrame = kbtest::CoreFixture;

using kbbench::allocationsDuring;

TEST_F(SteadyFrame, SchedulerActionsAndDrawQueueAllocateNothing) {
    kb::Scheduler* scheduler = director->getScheduler();
    std::array<double, 8> big{};  // too big for std::function's small buffer
    int ticks = 0, fired = 0, pausedTarget = 0;
    scheduler->scheduleUpdate(&ticks, 0, false, [big, &ticks](float) { ticks += static_cast<int>(big[0]) + 1; });
    const std::string key = "a timer key longer than any short string";
    scheduler->schedule(
        &fired, key, [big, &fired](float) { fired += static_cast<int>(big[1]) + 1; }, 0.1f,
        kb::Scheduler::kRepeatForever, 0, false);
    scheduler->schedule(
        &pausedTarget, key, [big](float) { (void)big; }, 0, kb::Scheduler::kRepeatForever, 0, false);

    kb::Node* mover = kb::Node::create();
    scene->addChild(mover);
    mover->runAction(kb::RepeatForever::create(
        kb::Sequence::create(kb::MoveBy::create(0.5f, kb::Vec2(10, 0)), kb::MoveBy::create(0.5f, kb::Vec2(-10, 0)))));
    for (int i = 0; i < 20; ++i) {
        kb::Node* child = kb::Node::create();
        child->setGlobalZOrder(static_cast<float>(i % 3));
        scene->addChild(child);
    }
    kb::DrawQueue queue;
    auto frame = [&] {
        scheduler->pauseTarget(&pausedTarget);
        scheduler->resumeTarget(&pausedTarget);
        director->mainLoop(kbtest::kFrame);
        queue.clear();
        scene->visit(queue, kb::AffineTransform::identity(), 255, kb::Color3B::WHITE);
        queue.sort();
    };
    for (int i = 0; i < 90; ++i) frame();  // every list reaches its size
    const int ticksBefore = ticks, firedBefore = fired;
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 120; ++i) frame();
              }),
              0u);
    EXPECT_EQ(ticks - ticksBefore, 120);
    EXPECT_NEAR(fired - firedBefore, 20, 1);
    EXPECT_EQ(queue.commands().size(), 22u);
}

// An object streamed in every frame and gone a little later, as a level's scenery and enemies
// are: a node with children, its own update and a sequence that removes it. Once one of each has
// gone, the next takes its memory, and a frame allocates nothing.
class Streamed : public kb::Node {
public:
    static Streamed* create() { return kb::createAutoreleased<Streamed>(); }
    bool init() override {
        if (!Node::init()) return false;
        for (int i = 0; i < 3; ++i) addChild(kb::Node::create());
        runAction(kb::Sequence::create(kb::DelayTime::create(0.25f),
                                       kb::CallFunc::create([this] { removeFromParentAndCleanup(true); })));
        return true;
    }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float) override { setPositionX(getPositionX() + 1); }
};

TEST_F(SteadyFrame, ATouchInABusySceneAllocatesNoMoreThanInAnEmptyOne) {
    // Every touch sorts the listeners by the scene's draw order, walking the whole scene: the
    // walk reuses its lists, so the nodes of a level cost a touch nothing.
    kb::EventDispatcher* dispatcher = director->getEventDispatcher();
    kb::Node* button = kb::Node::create();
    scene->addChild(button);
    int claimed = 0;
    auto* listener = kb::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&claimed](kb::Touch*, kb::Event*) { return ++claimed > 0; };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, button);
    auto tap = [dispatcher] {
        dispatcher->touchesBegan({{1, kb::Vec2(5, 5)}});
        dispatcher->touchesEnded({{1, kb::Vec2(5, 5)}});
    };
    tap();  // the lists reach their size
    const uint64_t alone = allocationsDuring(tap);
    for (int i = 0; i < 300; ++i) {
        kb::Node* n = kb::Node::create();
        n->setLocalZOrder(i % 5 - 2);
        n->setGlobalZOrder(static_cast<float>(i % 3));
        (i % 2 ? scene : button)->addChild(n);
    }
    tap();
    EXPECT_EQ(allocationsDuring(tap), alone);
    EXPECT_EQ(claimed, 4);  // every tap reached the button
}

TEST_F(SteadyFrame, ObjectsMadeAndDroppedEveryFrameReuseTheMemoryOfThoseGone) {
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    auto frame = [&] {
        scene->addChild(Streamed::create());
        director->mainLoop(kbtest::kFrame);
    };
    for (int i = 0; i < 60; ++i) frame();  // the first ones have gone
    const long live = kb::Ref::getLiveCount();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 120; ++i) frame();
              }),
              0u);
    EXPECT_EQ(kb::Ref::getLiveCount(), live);  // as many come as go: nothing piles up
    EXPECT_NEAR(static_cast<double>(scene->getChildrenCount()), 15, 1);
}

struct Blob : kb::Ref {
    bool init() { return true; }
    char bytes[1000] = {};  // a size of its own among the test's objects
};

TEST(RefPool, ObjectsOfOneSizeTakeTheMemoryOfThoseGoneAndReservedBlocksWait) {
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    kb::Ref::reserveBlocks(sizeof(Blob), 4);
    EXPECT_GE(kb::Ref::freeBlocks(sizeof(Blob)), 4u);
    const size_t before = kb::Ref::freeBlocks(sizeof(Blob));
    void* first = nullptr;
    {
        kb::RefPtr<Blob> a(kb::createAutoreleased<Blob>());
        first = a.get();
        EXPECT_EQ(kb::Ref::freeBlocks(sizeof(Blob)), before - 1);
        kb::AutoreleasePool::getInstance().clear();
    }
    EXPECT_EQ(kb::Ref::freeBlocks(sizeof(Blob)), before);
    kb::RefPtr<Blob> b(kb::createAutoreleased<Blob>());
    EXPECT_EQ(b.get(), first);  // the block just given back
    EXPECT_EQ(b->bytes[999], 0);
    kb::AutoreleasePool::getInstance().clear();
}

TEST(DrawQueueTest, SortsByGlobalZKeepingVisitOrderForTies) {
    kb::DrawQueue queue;
    std::vector<kb::RefPtr<kb::Node>> nodes;
    // By index, the -1 at 3 comes first, then the zeros at 1, 4 and 6, then the ones at 0, 2 and
    // 5. An unstable sort could shuffle nodes inside a group and fail the comparison.
    const float z[] = {1, 0, 1, -1, 0, 1, 0};
    for (float v : z) {
        // The vector holds its own reference to each node, so they stay valid whatever the
        // autorelease pool does.
        nodes.emplace_back(kb::Node::create());
        nodes.back()->setGlobalZOrder(v);
        queue.push(nodes.back().get(), kb::DrawContext{});
    }
    queue.sort();
    std::vector<kb::Node*> order;
    for (const kb::DrawCommand& c : queue.commands()) order.push_back(c.node);
    const std::vector<kb::Node*> expected = {nodes[3].get(), nodes[1].get(), nodes[4].get(), nodes[6].get(),
                                             nodes[0].get(), nodes[2].get(), nodes[5].get()};
    EXPECT_EQ(order, expected);
}

}  // namespace
