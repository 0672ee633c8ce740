/*
 * Checks the node tree from ownership to drawing: reference counts, enter and exit hooks,
 * scheduled callbacks, coordinate conversion, draw order, opacity and the reaction to window size
 * changes. Nodes join the fixture's running scene, and stepping frames drains the autorelease
 * pool, runs callbacks and carries out scene changes, so several checks hold only after a frame
 * has passed. The draw tests read the director's queue of commands instead of pixels. Window size
 * is set on the shared director, and the tests that change it set it back at their end.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "actions/Actions.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/Renderer.h"

namespace {

using kbtest::CoreFixture;

struct Probe : kb::Node {
    static Probe* create() { return kb::createAutoreleased<Probe>(); }
    std::vector<std::string>* log = nullptr;
    void onEnter() override {
        // Logged before the base call, which passes the event on to the children, so a parent's
        // line comes before its child's.
        if (log) log->push_back("enter " + getName());
        kb::Node::onEnter();
    }
    void onExit() override {
        if (log) log->push_back("exit " + getName());
        kb::Node::onExit();
    }
};

class NodeTest : public CoreFixture {};

TEST_F(NodeTest, ParentKeepsChildAliveAndRemovalFreesIt) {
    long before = kb::Ref::getLiveCount();
    {
        kb::Node* child = kb::Node::create();
        scene->addChild(child, 0, 7);
        frames(1);  // pool drained: only the parent holds it
        EXPECT_EQ(scene->getChildByTag(7), child);
        // After the frame has drained the pool, the parent's reference is the one left, so
        // removing the child must free it and bring the live count back.
        EXPECT_EQ(child->getReferenceCount(), 1u);
        child->removeFromParent();
    }
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

TEST_F(NodeTest, LifecycleHooksFollowTheStage) {
    std::vector<std::string> log;
    auto* a = Probe::create();
    a->setName("a");
    a->log = &log;
    auto* b = Probe::create();
    b->setName("b");
    b->log = &log;
    a->addChild(b);
    EXPECT_TRUE(log.empty()) << "not on stage yet";
    scene->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b"}));
    EXPECT_TRUE(b->isRunning());
    a->removeFromParent();
    // The hooks log before passing the exit on, so the child's line is the last one.
    EXPECT_EQ(log.back(), "exit b");
}

TEST_F(NodeTest, NodeRemovingItselfAndASiblingInsideCallbacksIsSafe) {
    kb::Node* a = kb::Node::create();
    kb::Node* b = kb::Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int bRuns = 0;
    a->scheduleOnce(
        [a, b](float) {
            // Both nodes go while the scheduler is still working through its callbacks, one of
            // them the node whose callback is running. The sibling may have ticked once before
            // this in the same frame, hence at most 1 below.
            b->removeFromParent();
            a->removeFromParent();
        },
        0, "bye");
    b->schedule([&](float) { ++bRuns; }, 0, "tick");
    frames(3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_LE(bRuns, 1) << "a cleaned-up node's callbacks stop";

    kb::Node* c = kb::Node::create();
    scene->addChild(c);
    // The delay is three frames long, so five frames cover it, and the sequence still has a step
    // to run after its node has left the tree.
    c->runAction(
        kb::Sequence::create(kb::DelayTime::create(0.05f), kb::RemoveSelf::create(), kb::CallFunc::create([] {})));
    frames(5);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, TransformsAnchorScaleRotationAndConversions) {
    kb::Node* parent = kb::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    kb::Node* child = kb::Node::create();
    child->setContentSize(kb::Size(10, 20));
    child->setAnchorPoint(kb::Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The box is in the parent's space: a 10 by 20 node centred on (10, 10) reaches from 5 in x
    // and from 0 in y.
    kb::Rect box = child->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 5);
    EXPECT_FLOAT_EQ(box.getMinY(), 0);
    // The AR conversions measure from the anchor point, so zero is the child's position: 100 + 2 *
    // 10 = 120 and 50 + 2 * 10 = 70.
    kb::Vec2 w = child->convertToWorldSpaceAR(kb::Vec2::ZERO);
    EXPECT_FLOAT_EQ(w.x, 120);
    EXPECT_FLOAT_EQ(w.y, 70);
    kb::Vec2 back = child->convertToNodeSpaceAR(w);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    child->setRotation(90);  // clockwise: local +x points down
    kb::Vec2 tip = child->convertToWorldSpaceAR(kb::Vec2(1, 0));
    EXPECT_NEAR(tip.x, 120, 1e-4);
    // One local unit is two world units under the parent's scale, so the tip lies 2 below 70.
    EXPECT_NEAR(tip.y, 68, 1e-4);

    child->setScaleX(-1);  // mirrored
    child->setRotation(0);
    // Mirroring turns local +x to the left: 120 - 2 = 118.
    EXPECT_NEAR(child->convertToWorldSpaceAR(kb::Vec2(1, 0)).x, 118, 1e-4);
}

// Through a chain of plain moves, convertToNodeSpace skips building and inverting the product;
// it must give the inverted product's answer to the bit, and any scale still takes the product.
TEST_F(NodeTest, ConvertToNodeSpaceMatchesTheInvertedTransformToTheBit) {
    kb::Node* host = kb::Node::create();
    host->setPosition(-3.1f, 17.25f);
    scene->addChild(host);
    kb::Node* map = kb::Node::create();
    map->setAnchorPoint(kb::Vec2(0.5f, 0.5f));
    map->setContentSize(kb::Size(7.3f, 2.9f));
    map->setPosition(-1234.567f, -89.01f);
    host->addChild(map);
    const kb::Vec2 points[] = {{0, 0}, {-32, -32}, {1e-3f, 719.9f}, {123456.7f, -0.5f}};
    // Scale 1 leaves a chain of plain moves and takes the short way; 1.5 forces the full product.
    // The comparison is exact, since a tolerance would hide a different order of rounding.
    for (float hostScale : {1.0f, 1.5f}) {
        host->setScale(hostScale);
        for (const kb::Vec2& p : points) {
            const kb::Vec2 expected = map->getWorldToNodeTransform().apply(p);
            const kb::Vec2 got = map->convertToNodeSpace(p);
            EXPECT_EQ(got.x, expected.x) << "scale " << hostScale << " point " << p.x;
            EXPECT_EQ(got.y, expected.y) << "scale " << hostScale << " point " << p.y;
        }
    }
}

TEST_F(NodeTest, DrawOrderFollowsGlobalZThenSceneGraph) {
    auto add = [&](kb::Node* parent, const char* name, int localZ, float globalZ) {
        kb::Node* n = kb::Node::create();
        n->setName(name);
        n->setGlobalZOrder(globalZ);
        parent->addChild(n, localZ);
        return n;
    };
    kb::Node* map = add(scene, "map", 0, 0);
    add(map, "late-low", 5, -45);
    add(map, "hi", 0, -44);
    add(map, "behind-parent", -1, 0);
    add(scene, "hud", 1, 0);
    add(map, "low", 0, -45);
    std::vector<std::string> order;
    for (auto& cmd : director->buildDrawQueue().commands()) order.push_back(cmd.node->getName());
    // Global z sorts first: -45, then -44, then 0. Within one value the tree decides, so low at
    // local z 0 comes before late-low at 5 although it was added last. Among the zeros the scene
    // itself comes first, then behind-parent, whose negative local z puts it ahead of its parent
    // map, and hud at the end.
    EXPECT_EQ(order, (std::vector<std::string>{"low", "late-low", "hi", "", "behind-parent", "map", "hud"}));
}

TEST_F(NodeTest, OpacityCascadesToChildren) {
    kb::Node* parent = kb::Node::create();
    parent->setOpacity(128);
    kb::Node* child = kb::Node::create();
    child->setOpacity(128);
    parent->addChild(child);
    scene->addChild(parent);
    // The two values multiply on the scale of 255: 128 * 128 / 255 is about 64.25, shown as 64.
    // The child's own opacity is not overwritten by the parent's.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    for (auto& cmd : director->buildDrawQueue().commands())
        if (cmd.node == child) {
            EXPECT_EQ(cmd.context.opacity, 64);
        }
}

TEST_F(NodeTest, FixedWidthDesignResolutionFollowsTheWindow) {
    director->setFrameSize(kb::Size(1280, 720));
    // With a fixed width the height given here has no effect: 1280 pixels over 640 units make a
    // scale of 2, so 720 pixels show 360 units. At 1024 by 768 the scale is 1.6 and the height
    // 480.
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 640);
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 360);
    // Window pixels count down from the top while the scene counts up from the bottom, so y 0
    // becomes 360.
    kb::Vec2 p = director->convertToGL(kb::Vec2(1280, 0));  // top-right pixel
    EXPECT_FLOAT_EQ(p.x, 640);
    EXPECT_FLOAT_EQ(p.y, 360);
    director->setFrameSize(kb::Size(1024, 768));
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 480);
    director->setFrameSize(kb::Size(1280, 720));
}

TEST_F(NodeTest, ReplaceSceneExitsAndCleansTheOldOne) {
    kb::Node* child = kb::Node::create();
    int ticks = 0;
    scene->addChild(child);
    child->schedule([&](float) { ++ticks; }, 0, "tick");
    frames(2);
    EXPECT_EQ(ticks, 2);
    kb::Scene* next = kb::Scene::create();
    director->replaceScene(next);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), next);
    // Taken after the frame that made the switch, so a last tick during that frame is allowed;
    // later ones are not.
    int after = ticks;
    frames(3);
    EXPECT_EQ(ticks, after);
}

}  // namespace

namespace {

// Records the old and new size of each notice it gets, so a test can check both the values and how
// many notices came.
struct SizeWatcher : kb::Node {
    static SizeWatcher* create() { return kb::createAutoreleased<SizeWatcher>(); }
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override {
        kb::Node::onVisibleSizeChanged(from, to);
        seen.emplace_back(from, to);
    }
    std::vector<std::pair<kb::Size, kb::Size>> seen;
};

TEST_F(NodeTest, AResizeReachesEveryScenesNodesAndFullScreenLayersFollowIt) {
    const kb::Size before = director->getVisibleSize();
    ASSERT_EQ(before, kb::Size(640, 360));  // 1280 × 720 at the fixed width of 640
    kb::Layer* full = kb::Layer::create();
    kb::LayerColor* strip = kb::LayerColor::create(kb::Color4B(0, 0, 0, 255), 640, 30);
    SizeWatcher* below = SizeWatcher::create();
    scene->addChild(full);
    scene->addChild(strip);
    // Placed inside the layer and not directly in the scene, so the notice has to travel down the
    // tree.
    full->addChild(below);
    // A scene pushed on top: the one below hears of the resize too.
    kb::Scene* top = kb::Scene::create();
    SizeWatcher* onTop = SizeWatcher::create();
    top->addChild(onTop);
    director->pushScene(top);
    frames(1);

    director->setFrameSize(kb::Size(1280, 960));  // 4:3
    // The scale stays 1280 / 640 = 2, so 960 pixels give 480 units.
    const kb::Size after(640, 480);
    EXPECT_EQ(director->getVisibleSize(), after);
    ASSERT_EQ(below->seen.size(), 1u);
    EXPECT_EQ(below->seen[0].first, before);
    EXPECT_EQ(below->seen[0].second, after);
    EXPECT_EQ(onTop->seen.size(), 1u);
    EXPECT_EQ(scene->getContentSize(), after);
    EXPECT_EQ(top->getContentSize(), after);
    EXPECT_EQ(full->getContentSize(), after);
    EXPECT_EQ(strip->getContentSize(), kb::Size(640, 30));  // not a full-screen layer

    // The same size again is no change.
    director->setFrameSize(kb::Size(1280, 960));
    // Setting the same resolution again recomputes the same visible size, which must not send a
    // second notice.
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(below->seen.size(), 1u);
    director->setFrameSize(kb::Size(1280, 720));
}

}  // namespace
