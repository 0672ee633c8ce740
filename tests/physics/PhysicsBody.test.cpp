/*
 * Builds bodies through the factories and checks what they report, then lets some move in the
 * fixture's world and compares the motion with worked-out values. The factory, bad-input and
 * impulse tests never put their bodies on a node, so they need no stepping. The motion tests place
 * nodes with addBox or a chain under the scene and advance with frames(n), which is 3n steps of
 * 1/180 s: frames(60) is one simulated second. Results are read from the node as well as the body,
 * so the write-back to the node is tested too.
 */
#include "physics/PhysicsBody.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "PhysicsFixture.h"
#include "TestEnvironment.h"

using kb::PhysicsBody;
using kb::PhysicsMaterial;
using kb::Size;
using kb::Vec2;

// Checked at compile time: the build stops if one of these becomes copyable. The tests hold them
// by pointer throughout.
static_assert(!std::is_copy_constructible_v<kb::PhysicsBody>);
static_assert(!std::is_copy_constructible_v<kb::PhysicsShape>);
static_assert(!std::is_copy_constructible_v<kb::PhysicsWorld>);

namespace {

using BodyTest = kbtest::PhysicsFixture;

TEST_F(BodyTest, FactoriesSetKindsAndDefaultMasks) {
    Vec2 chain[] = {{0, 0}, {32, 0}, {64, 16}};
    PhysicsBody* box = PhysicsBody::createBox({10, 20}, PhysicsMaterial(2, 0, 0));
    PhysicsBody* edgeBox = PhysicsBody::createEdgeBox({100, 50});
    PhysicsBody* edges = PhysicsBody::createEdgeChain(chain, 3);
    PhysicsBody* segment = PhysicsBody::createEdgeSegment({0, 0}, {10, 0});
    ASSERT_TRUE(box && edgeBox && edges && segment);
    EXPECT_TRUE(box->isDynamic());
    EXPECT_FLOAT_EQ(box->getMass(), 2 * 10 * 20);  // density × area
    EXPECT_FALSE(edgeBox->isDynamic());
    // One edge shape per side here, and one per pair of neighbouring points in a chain: the three
    // points above give two.
    EXPECT_EQ(edgeBox->getShapes().size(), 4u);
    EXPECT_FALSE(edges->isDynamic());
    EXPECT_EQ(edges->getShapes().size(), 2u);
    EXPECT_FALSE(segment->isDynamic());
    for (PhysicsBody* b : {box, edgeBox, edges, segment}) {
        EXPECT_EQ(b->getCategoryBitmask(), 0xFFFFFFFFu);
        EXPECT_EQ(b->getCollisionBitmask(), 0xFFFFFFFFu);
        EXPECT_EQ(b->getContactTestBitmask(), 0u);
        EXPECT_EQ(b->getNode(), nullptr);
        EXPECT_FALSE(b->isInWorld());
    }
}

// A refused factory call returns null, and a refused setter leaves the old value in place. One
// point is too few for a chain, and a segment needs two different ends.
TEST_F(BodyTest, BadInputIsLoggedAndRefused) {
    kbtest::LogCapture log;
    Vec2 one[] = {{0, 0}};
    EXPECT_EQ(PhysicsBody::createBox({0, 10}), nullptr);
    EXPECT_EQ(PhysicsBody::createEdgeBox({10, -1}), nullptr);
    EXPECT_EQ(PhysicsBody::createEdgeChain(one, 1), nullptr);
    EXPECT_EQ(PhysicsBody::createEdgeChain(nullptr, 5), nullptr);
    EXPECT_EQ(PhysicsBody::createEdgeSegment({1, 1}, {1, 1}), nullptr);
    EXPECT_TRUE(log.contains("createBox"));
    EXPECT_TRUE(log.contains("createEdgeChain"));
    PhysicsBody* body = PhysicsBody::createBox({10, 10});
    body->setMass(0);
    body->setMass(-5);
    EXPECT_TRUE(log.contains("setMass"));
    // Still the mass from creation: the default density 0.1 times 10 × 10 gives 10, untouched by
    // the 0 and the -5.
    EXPECT_FLOAT_EQ(body->getMass(), 0.1f * 100);
}

// The game's hero: mass 1, so impulses are velocity changes; standing, mass 50000 swallows them.
TEST_F(BodyTest, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float mass;
        Vec2 expected;
    } cases[] = {{1, {47, -100}}, {2, {23.5f, -50}}, {50000, {47.0f / 50000, -100.0f / 50000}}};
    for (const Case& c : cases) {
        PhysicsBody* body = PhysicsBody::createBox({20, 40}, PhysicsMaterial(1, 0, 0));
        body->setMass(c.mass);
        // No step runs here, so the velocity must change within the call itself: with mass 2, (47,
        // -100) becomes (23.5, -50).
        body->applyImpulse({47, -100});
        EXPECT_FLOAT_EQ(body->getVelocity().x, c.expected.x) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(body->getVelocity().y, c.expected.y) << "mass " << c.mass;
    }
}

TEST_F(BodyTest, FallsUnderGravityAsSemiImplicitEulerSays) {
    kb::Node* node = addBox({100, 1000}, {20, 20}, true);
    PhysicsBody* body = node->getPhysicsBody();
    body->setMass(1);
    body->setRotationEnable(false);
    frames(30);
    // 90 steps of h = 1/180. Chipmunk moves each body with the velocity it had when the step
    // began, then adds g·h: v = n·g·h, y = y0 + g·h²·n(n−1)/2.
    const double n = 90, h = 1.0 / 180;
    // With these numbers v = -2656.25 / 2, about -1328, and y is about 1000 - 328 = 672.
    EXPECT_NEAR(body->getVelocity().y, n * kbtest::kGravityY * h, 1e-2);
    EXPECT_NEAR(node->getPositionY(), 1000 + kbtest::kGravityY * h * h * n * (n - 1) / 2, 1e-2);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
}

TEST_F(BodyTest, GravityOffAndDampingShapeTheMotion) {
    kb::Node* kunai = addBox({0, 100}, {10, 4}, true);
    kunai->getPhysicsBody()->setGravityEnable(false);
    kunai->getPhysicsBody()->setVelocity({500, 0});
    kb::Node* damped = addBox({0, 300}, {10, 10}, true);
    damped->getPhysicsBody()->setGravityEnable(false);
    damped->getPhysicsBody()->setLinearDamping(1);
    damped->getPhysicsBody()->setVelocity({100, 0});
    // The tolerance of 0.01 on the damped box tells the per-step formula (about 36.89) from the
    // exact 100 / e (about 36.79), so changing the step length changes the expected value.
    frames(60);
    EXPECT_NEAR(kunai->getPositionX(), 500, 0.01);
    EXPECT_NEAR(kunai->getPositionY(), 100, 1e-4);
    EXPECT_FLOAT_EQ(kunai->getPhysicsBody()->getVelocity().x, 500);
    // 180 steps of v ← v / (1 + h): about 100 / e after one second.
    EXPECT_NEAR(damped->getPhysicsBody()->getVelocity().x, 100 / std::pow(1 + 1.0 / 180, 180), 0.01);
}

TEST_F(BodyTest, RotationFollowsOnlyWhenEnabled) {
    // A box landing on one corner of a slope tips over unless its rotation is off.
    Vec2 slope[] = {{-200, 100}, {200, -100}};
    kb::Node* ground = kb::Node::create();
    ground->setPhysicsBody(PhysicsBody::createEdgeChain(slope, 2, PhysicsMaterial(1, 0, 1)));
    scene->addChild(ground);
    // The slope is the line y = -x/2, so both boxes start with their centres 50 above it: over 30
    // at x = -60 and over -30 at x = 60. Only the rotation setting separates their outcomes.
    kb::Node* free = addBox({-60, 80}, {20, 20}, true);
    kb::Node* fixed = addBox({60, 20}, {20, 20}, true);
    fixed->getPhysicsBody()->setRotationEnable(false);
    frames(40);
    EXPECT_GT(std::abs(free->getRotation()), 5.0f);
    EXPECT_FLOAT_EQ(fixed->getRotation(), 0);
    EXPECT_FLOAT_EQ(fixed->getPhysicsBody()->getAngularVelocity(), 0);
}

// Neighbouring segments are told of each other: a box sliding along a many-jointed floor keeps
// its speed instead of catching on the joints.
TEST_F(BodyTest, BoxSlidesOverChainJointsWithoutCatching) {
    std::vector<Vec2> floor;
    // 41 points, 16 apart, make 40 segments up to x = 640. At 300 per second the box ends near 520
    // after 100 frames, still on the floor.
    for (int i = 0; i <= 40; ++i) floor.emplace_back(i * 16.0f, 0.0f);
    kb::Node* ground = kb::Node::create();
    ground->setPhysicsBody(
        PhysicsBody::createEdgeChain(floor.data(), static_cast<int>(floor.size()), PhysicsMaterial(1, 0, 0)));
    scene->addChild(ground);
    kb::Node* box = addBox({20, 10.6f}, {20, 20}, true);
    box->getPhysicsBody()->setRotationEnable(false);
    box->getPhysicsBody()->setMass(1);
    box->getPhysicsBody()->setVelocity({300, 0});
    float minVx = 300, maxY = 0;
    for (int i = 0; i < 100; ++i) {
        frames(1);
        // The extremes are kept frame by frame because a catch or a hop in the middle of the slide
        // could be gone from the final state.
        minVx = std::min(minVx, box->getPhysicsBody()->getVelocity().x);
        maxY = std::max(maxY, box->getPositionY());
    }
    EXPECT_GT(box->getPositionX(), 400);
    EXPECT_GT(minVx, 299);
    EXPECT_LT(maxY, 11.5f);
}

}  // namespace
