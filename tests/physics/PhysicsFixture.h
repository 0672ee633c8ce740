#pragma once
// A running scene with a physics world stepped like the game's: automatic stepping off, three
// steps of 1/180 s per frame, then one director frame (which drains the autorelease pool).

#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace kbtest {

constexpr float kGravityY = -2656.25f;

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director->reset();
        scene = kb::createSceneWithPhysics();
        ASSERT_NE(scene, nullptr);
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
        world->setGravity({0, kGravityY});
        world->setAutoStep(false);
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);  // the scene enters
    }
    void TearDown() override { director->reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (int s = 0; s < 3; ++s) world->step(1.0f / 180);
            director->mainLoop(1.0f / 60);
        }
    }

    /// A node carrying a box body, added to `parent` (the scene by default).
    kb::Node* addBox(const kb::Vec2& position, const kb::Size& size, bool dynamic, kb::Node* parent = nullptr) {
        kb::Node* node = kb::Node::create();
        node->setPosition(position);
        kb::PhysicsBody* body = kb::PhysicsBody::createBox(size, kb::PhysicsMaterial(1, 0, 0));
        body->setDynamic(dynamic);
        node->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    kb::Director* director = kb::Director::getInstance();
    kb::Scene* scene = nullptr;
    kb::PhysicsWorld* world = nullptr;
};

}  // namespace kbtest
