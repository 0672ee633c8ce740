/*
 * Turns regions of the level into nodes with static physics bodies. Both classes build the node
 * first and then let createBody place it and attach the body, but they treat failure differently:
 * a platform without a body is refused, while a death line is kept as a bare node. Contacts find
 * their way back from a body to its platform through the tag set here.
 */
#include "map/BasePlatform.h"

#include "core/Log.h"
#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"

namespace kobrisk {

BasePlatform* BasePlatform::create(PLATFORM_REGION* region) { return kb::createAutoreleased<BasePlatform>(region); }

bool BasePlatform::initWithRegion(PLATFORM_REGION* region) {
    if (!region || !kb::Node::init()) return false;
    // Only rectangles and polylines with points have a body; the other regions are skipped.
    if (region->fixtureType != 1 && region->fixtureType != 2) return false;
    setAnchorPoint(kb::Vec2::ANCHOR_MIDDLE);
    createBody(region);
    // createBody returns nothing, so the attached body is the only sign of success; without one,
    // create gives null.
    return getPhysicsBody() != nullptr;
}

void BasePlatform::createBody(PLATFORM_REGION* region) {
    fixtureType = region->fixtureType;
    rect = region->bounds;
    regionPosition = region->position;
    const kb::PhysicsMaterial material(1, 1, 1);
    kb::PhysicsBody* body = nullptr;
    if (fixtureType == 2) {
        // A box body is centred on its node, so the node moves half the size from the region's
        // position: position (64, 32) with size 96 × 32 puts it at (112, 48).
        setPosition(regionPosition.x + rect.size.width / 2, regionPosition.y + rect.size.height / 2);
        body = kb::PhysicsBody::createBox(rect.size, material);
        platformType = 1;
    } else if (fixtureType == 1) {
        // The chain's points are relative to the node, so it sits at the region's position with no
        // half-size shift.
        setPosition(regionPosition);
        body = kb::PhysicsBody::createEdgeChain(region->points.data(), static_cast<int>(region->points.size()),
                                                material, 1);
        platformType = 0;
    }
    if (!body) return;
    body->setLinearDamping(0);
    body->setAngularDamping(0);
    body->setDynamic(false);
    body->setCategoryBitmask(CATEGORY_PLATFORM);
    // The contact mask decides which touches are reported, the collision mask which bodies are
    // physically stopped.
    body->setContactTestBitmask(CONTACT_MASK_SOLID);
    body->setCollisionBitmask(COLLISION_MASK_SOLID);
    body->setTag(kBodyTag);
    setPhysicsBody(body);
}

BasePlatform* BasePlatform::ofBody(const kb::PhysicsBody* body) {
    if (!body || body->getTag() != kBodyTag) return nullptr;
    // The tag alone justifies this cast, so no body of another node type may carry kBodyTag. A
    // tagged body without a node gives null.
    return static_cast<BasePlatform*>(body->getNode());
}

Death* Death::create(DEAD_REGION* region) { return kb::createAutoreleased<Death>(region); }

bool Death::initWithRegion(DEAD_REGION* region) {
    if (!region || !kb::Node::init()) return false;
    setAnchorPoint(kb::Vec2::ANCHOR_MIDDLE);
    createBody(region);
    // True even when no body was made: the node then keeps its rectangle and position but touches
    // nothing.
    return true;
}

void Death::createBody(DEAD_REGION* region) {
    rect = region->bounds;
    setPosition(region->position);
    kb::PhysicsBody* body = nullptr;
    // An edge needs two points, so a region with none or one gets no body and ends in the log line
    // below.
    if (region->points.size() >= 2)
        body = kb::PhysicsBody::createEdgeChain(region->points.data(), static_cast<int>(region->points.size()),
                                                kb::PhysicsMaterial(0.1f, 0.5f, 0.5f), 1);
    if (!body) {
        KB_LOGD("map", "Death::createBody NULL");
        return;
    }
    body->setDynamic(false);
    body->setCategoryBitmask(CATEGORY_DEATH);
    body->setContactTestBitmask(CONTACT_MASK_DEATH);
    body->setCollisionBitmask(COLLISION_MASK_DEATH);
    setPhysicsBody(body);
}

}  // namespace kobrisk
