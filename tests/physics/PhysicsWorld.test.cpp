#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PhysicsFixture.h"
#include "TestEnvironment.h"

#include <chipmunk.h>

#include "physics/PhysicsShape.h"

using kb::Node;
using kb::PhysicsBody;
using kb::PhysicsMaterial;
using kb::Vec2;

namespace {

using WorldTest = kbtest::PhysicsFixture;

TEST_F(WorldTest, BodiesLiveInSceneSpaceAndWriteBackInParentSpace) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(90);  // clockwise: the parent's x axis points down
    scene->addChild(parent);
    Node* child = addBox({10, 0}, {4, 4}, true, parent);
    PhysicsBody* body = child->getPhysicsBody();
    body->setGravityEnable(false);
    EXPECT_NEAR(body->getPosition().x, 100, 1e-4);
    EXPECT_NEAR(body->getPosition().y, 40, 1e-4);
    EXPECT_NEAR(body->getRotation(), 90, 1e-3);
    body->setVelocity({0, -60});  // scene space: down, which is the parent's +x
    frames(60);
    EXPECT_NEAR(child->getPositionX(), 70, 1e-2);
    EXPECT_NEAR(child->getPositionY(), 0, 1e-2);
    EXPECT_NEAR(child->getRotation(), 0, 1e-3);
}

TEST_F(WorldTest, MovedNodesCarryStaticBodiesAlong) {
    Node* node = addBox({0, 0}, {10, 10}, false);
    node->setPosition(300, 200);
    frames(1);
    EXPECT_EQ(node->getPhysicsBody()->getPosition(), Vec2(300, 200));
    // A falling box finds the static box where its node is now.
    Node* box = addBox({300, 240}, {10, 10}, true);
    frames(30);
    EXPECT_NEAR(box->getPositionY(), 210, 0.5);
}

// The game's map scrolls under a fixed screen: both bodies are children of the map.
TEST_F(WorldTest, RestingBoxStaysOnStaticBoxWhileParentScrolls) {
    Node* map = Node::create();
    scene->addChild(map);
    addBox({200, 100}, {64, 32}, false, map);
    Node* box = addBox({200, 132}, {32, 32}, true, map);
    box->getPhysicsBody()->setMass(1);
    box->getPhysicsBody()->setRotationEnable(false);
    frames(10);
    Vec2 settled = box->getPosition();
    EXPECT_NEAR(settled.y, 132, 0.5);
    for (int i = 0; i < 300; ++i) {
        map->setPositionX(map->getPositionX() - 10);
        frames(1);
        ASSERT_NEAR(box->getPositionX(), settled.x, 0.01) << "frame " << i;
        ASSERT_NEAR(box->getPositionY(), settled.y, 0.2) << "frame " << i;
    }
    EXPECT_NEAR(box->getPhysicsBody()->getPosition().x, 200 - 3000, 0.01);
}

TEST_F(WorldTest, SpeedZeroPausesAndAutoStepFollowsTheFrame) {
    Node* box = addBox({0, 500}, {10, 10}, true);
    world->setSpeed(0);
    frames(10);
    EXPECT_FLOAT_EQ(box->getPositionY(), 500);
    world->setSpeed(1);
    world->setAutoStep(true);
    director->mainLoop(1.0f / 60);  // one automatic step of 1/60 s
    EXPECT_NEAR(box->getPhysicsBody()->getVelocity().y, kbtest::kGravityY / 60, 1e-3);
    world->setAutoStep(false);
    director->mainLoop(1.0f / 60);
    EXPECT_NEAR(box->getPhysicsBody()->getVelocity().y, kbtest::kGravityY / 60, 1e-3);
    kbtest::LogCapture log;
    world->setSpeed(-1);
    EXPECT_FLOAT_EQ(world->getSpeed(), 1);
    EXPECT_TRUE(log.contains("setSpeed"));
}

TEST_F(WorldTest, MembershipFollowsTheStageAndRemoveFromWorld) {
    Node* box = addBox({0, 500}, {10, 10}, true);
    kb::RefPtr<Node> keep(box);
    PhysicsBody* body = box->getPhysicsBody();
    EXPECT_TRUE(body->isInWorld());
    EXPECT_EQ(world->getBodyCount(), 1u);
    box->removeFromParentAndCleanup(false);
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(world->getBodyCount(), 0u);
    scene->addChild(box);
    EXPECT_TRUE(body->isInWorld());
    body->removeFromWorld();
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(box->getPhysicsBody(), body);  // the node keeps it
    frames(5);
    EXPECT_FLOAT_EQ(box->getPositionY(), 500);
    // Out for good: re-entering the stage does not bring it back.
    box->removeFromParentAndCleanup(false);
    scene->addChild(box);
    EXPECT_FALSE(body->isInWorld());
    // A new body joins at once; the old one is off the node.
    kb::RefPtr<PhysicsBody> old(body);
    PhysicsBody* fresh = PhysicsBody::createBox({10, 10});
    box->setPhysicsBody(fresh);
    EXPECT_TRUE(fresh->isInWorld());
    EXPECT_EQ(body->getNode(), nullptr);
}

TEST_F(WorldTest, NothingLeaksWhenTheSceneGoes) {
    director->reset();
    long before = kb::Ref::getLiveCount();
    {
        kb::Scene* s = kb::createSceneWithPhysics();
        kb::PhysicsWorld* w = s->getPhysicsWorld();
        w->setAutoStep(false);
        director->runWithScene(s);
        director->mainLoop(1.0f / 60);
        Vec2 points[] = {{0, 0}, {100, 0}, {200, 50}};
        for (int i = 0; i < 5; ++i) {
            Node* n = Node::create();
            n->setPosition(50.0f + i, 20.0f + 12 * i);
            n->setPhysicsBody(i == 0 ? PhysicsBody::createEdgeChain(points, 3) : PhysicsBody::createBox({10, 10}));
            s->addChild(n);
        }
        for (int i = 0; i < 30; ++i) w->step(1.0f / 60);
        EXPECT_EQ(w->getBodyCount(), 5u);
    }
    director->reset();
    kb::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

}  // namespace

namespace {

// The game's map in the world's space: a resting box and the ground it stands on scroll with the
// map; Chipmunk never sees them move (the ground keeps its index) while everything reported stays
// in scene space, and the steady frames allocate nothing.
TEST_F(WorldTest, InAScrollingMapsSpaceStaticBodiesStayPutAndReportsStayInSceneSpace) {
    Node* map = Node::create();
    map->setPosition(50, 20);
    scene->addChild(map);
    world->setSpaceNode(map);
    Node* ground = addBox({200, 100}, {64, 32}, false, map);
    Node* box = addBox({200, 132}, {32, 32}, true, map);
    box->getPhysicsBody()->setMass(1);
    box->getPhysicsBody()->setRotationEnable(false);
    box->getPhysicsBody()->setContactTestBitmask(0xFFFFFFFF);
    ground->getPhysicsBody()->setContactTestBitmask(0xFFFFFFFF);
    Vec2 point;
    auto* listener = kb::EventListenerPhysicsContact::create();
    listener->onContactPreSolve = [&point](kb::PhysicsContact& c, kb::PhysicsContactPreSolve&) {
        if (c.getPointCount() > 0) point = c.getPoint(0);
        return true;
    };
    world->addContactListener(listener, map);
    frames(20);
    const Vec2 settled = box->getPosition();
    ASSERT_NEAR(settled.y, 132, 0.5);
    cpShape* groundShape = ground->getPhysicsBody()->getShapes()[0]->getCpShape();
    const cpBB indexed = cpShapeGetBB(groundShape);
    EXPECT_NEAR(indexed.l, 200 - 32, 1e-3);  // in the map's space, not the scene's

    const uint64_t before = kbbench::countedAllocations();
    kbbench::countAllocations(true);
    for (int i = 0; i < 200; ++i) {
        map->setPositionX(map->getPositionX() - 10);
        frames(1);
        ASSERT_NEAR(box->getPositionX(), settled.x, 0.01) << "frame " << i;
        ASSERT_NEAR(box->getPositionY(), settled.y, 0.2) << "frame " << i;
    }
    kbbench::countAllocations(false);
    EXPECT_EQ(kbbench::countedAllocations() - before, 0u);

    const cpBB after = cpShapeGetBB(groundShape);
    EXPECT_EQ(after.l, indexed.l);
    EXPECT_EQ(after.b, indexed.b);
    // Scene space, where the map is now: the origin as of the last step.
    EXPECT_NEAR(box->getPhysicsBody()->getPosition().x, 200 + 50 - 2000, 0.01);
    EXPECT_NEAR(box->getPhysicsBody()->getPosition().y, settled.y + 20, 0.2);
    EXPECT_NEAR(point.x, 200 + 50 - 2000, 16.5);
    EXPECT_NEAR(point.y, 116 + 20, 0.5);

    // Without the space node the world is in scene space again.
    world->setSpaceNode(nullptr);
    frames(1);
    EXPECT_NEAR(cpShapeGetBB(groundShape).l, 200 - 32 + 50 - 2000, 1e-3);
    EXPECT_NEAR(box->getPhysicsBody()->getPosition().x, 200 + 50 - 2000, 0.01);
}

// A step looks at the bodies again only when some node moved since the last one; the world's own
// write-back and a contact callback move nodes too, and the next step must see both.
TEST_F(WorldTest, BodiesFollowNodesMovedByTheWriteBackOrByACallback) {
    // A static block that a begin callback (the only hook of its listener) moves away.
    Node* block = addBox({200, 0}, {40, 40}, false);
    Node* ball = addBox({200, 40}, {10, 10}, true);
    ball->getPhysicsBody()->setRotationEnable(false);
    for (Node* n : {block, ball}) n->getPhysicsBody()->setContactTestBitmask(0xFFFFFFFF);
    int begins = 0;
    auto* listener = kb::EventListenerPhysicsContact::create();
    listener->onContactBegin = [&begins, block](kb::PhysicsContact&) {
        ++begins;
        block->setPosition(500, 0);
        return true;
    };
    world->addContactListener(listener, scene);
    for (int i = 0; i < 60; ++i) world->step(1.0f / 180);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(block->getPhysicsBody()->getPosition(), Vec2(500, 0));
    EXPECT_LT(ball->getPositionY(), 0);  // it fell where the block was

    // A static plate on a child of a falling box: every write-back of the box moves the plate.
    Node* box = addBox({0, 300}, {20, 20}, true);
    box->getPhysicsBody()->setRotationEnable(false);
    Node* plate = addBox({0, -30}, {10, 2}, false, box);
    for (int i = 0; i < 60; ++i) {
        const Vec2 platePlace = box->getPosition() + Vec2(0, -30);
        world->step(1.0f / 180);
        ASSERT_NEAR(plate->getPhysicsBody()->getPosition().x, platePlace.x, 1e-3) << "step " << i;
        ASSERT_NEAR(plate->getPhysicsBody()->getPosition().y, platePlace.y, 1e-3) << "step " << i;
    }
    EXPECT_LT(box->getPositionY(), 200);

    // In a scrolling map's space the static bodies straight inside the map are looked at only
    // when their own node moves; one of two moved shelves leaves before the next step.
    Node* map = Node::create();
    scene->addChild(map);
    world->setSpaceNode(map);
    Node* shelf = addBox({600, 0}, {40, 10}, false, map);
    Node* gone = addBox({700, 0}, {40, 10}, false, map);
    for (int i = 0; i < 3; ++i) world->step(1.0f / 180);
    shelf->setPosition(600, 100);
    map->setPositionX(-5);
    world->step(1.0f / 180);
    EXPECT_EQ(shelf->getPhysicsBody()->getPosition(), Vec2(595, 100));
    gone->setPosition(700, 100);
    gone->removeFromParent();
    shelf->setPosition(600, 50);
    world->step(1.0f / 180);
    EXPECT_EQ(shelf->getPhysicsBody()->getPosition(), Vec2(595, 50));
    EXPECT_FALSE(gone->getPhysicsBody()->isInWorld());
}

// A rotated or scaled space node cannot carry the simulation: the world stays in scene space.
TEST_F(WorldTest, ARotatedSpaceNodeLeavesTheWorldInSceneSpace) {
    Node* map = Node::create();
    map->setScale(2);
    scene->addChild(map);
    world->setSpaceNode(map);
    Node* ground = addBox({100, 0}, {64, 32}, false, map);
    frames(1);
    EXPECT_EQ(world->getSpaceOrigin(), Vec2::ZERO);
    EXPECT_NEAR(ground->getPhysicsBody()->getPosition().x, 200, 1e-3);
}

}  // namespace

namespace {

// Objects streaming through a level: every frame a box and an edge box join, and a contact
// callback takes away what landed (its leaving waits for the end of the step). Once the first
// ones have gone, bodies, shapes and the waiting changes reuse memory: nothing is allocated.
TEST_F(WorldTest, BodiesJoiningAndLeavingEveryFrameAllocateNothingOnceSettled) {
    if (!kb::Ref::recyclesMemory()) GTEST_SKIP() << "sanitizer build: objects come from the heap";
    addBox({0, 0}, {4000, 20}, false)->getPhysicsBody()->setContactTestBitmask(1);
    int landed = 0;
    auto* listener = kb::EventListenerPhysicsContact::create();
    listener->onContactBegin = [&landed](kb::PhysicsContact& c) {
        for (kb::PhysicsShape* s : {c.getShapeA(), c.getShapeB()})
            if (s->getBody()->isDynamic()) {
                s->getBody()->getNode()->removeFromParent();
                ++landed;
            }
        return true;
    };
    world->addContactListener(listener, scene);
    auto stream = [this](int i) {
        Node* box = addBox({static_cast<float>(i % 50) * 40 - 1000, 16}, {8, 8}, true);
        box->getPhysicsBody()->setContactTestBitmask(1);
        Node* frame = Node::create();
        frame->setPosition(static_cast<float>(i % 50) * 40 - 1000, 300);
        frame->setPhysicsBody(PhysicsBody::createEdgeBox({30, 30}));
        scene->addChild(frame);
        if (Node* old = scene->getChildByTag(1)) old->removeFromParent();
        frame->setTag(1);
    };
    for (int i = 0; i < 60; ++i) {
        stream(i);
        frames(1);
    }
    const int landedBefore = landed;
    const size_t bodies = world->getBodyCount();
    const uint64_t before = kbbench::countedAllocations();
    kbbench::countAllocations(true);
    for (int i = 60; i < 180; ++i) {
        stream(i);
        frames(1);
    }
    kbbench::countAllocations(false);
    EXPECT_EQ(kbbench::countedAllocations() - before, 0u);
    EXPECT_GE(landed - landedBefore, 115);
    EXPECT_EQ(world->getBodyCount(), bodies);
}

}  // namespace
