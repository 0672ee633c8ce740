/*
 * Places a skeleton for one of three orientations, then flips between two states on a countdown.
 * selfInit() turns the direction string into node position, skeleton offset, rotation and a pair
 * of animation names, and update() later uses those names without looking at the direction again.
 * Every change goes through remakeBody(), so the reported contacts always belong to a new body.
 */
#include "objects/Spike.h"

#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
/// A floor spike's node sits 14.4 points below the cell centre (computed in double precision).
constexpr double kFloorSpikeDrop = 14.4;
constexpr float kFloorSkeletonY = 6;
constexpr uint32_t kRaisedContacts = CONTACT_MASK_ENEMY;        // hero, kunai, border
constexpr uint32_t kLoweredContacts = CONTACT_MASK_FLAME_ROOT;  // border only
}  // namespace

Spike* Spike::create(TILE_MAP_DATA& data) { return buildFromFrame<Spike>("TRANSPARENT.png", data); }

void Spike::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    // A key that is absent leaves the record's own value in place.
    if (properties.count("MoveDirection"))
        data.moveDirection = kb::findProperty(properties, "MoveDirection").asString();
    if (properties.count("Timer")) data.interval = kb::findProperty(properties, "Timer").asFloat();
    data.type = TYPE_SPIKE;
}

void Spike::selfInit(TILE_MAP_DATA& data) {
    period = static_cast<int>(data.interval);
    countdown = static_cast<float>(period);
    isAttacking = false;
    moveDirectionName = data.moveDirection;
    makeSkeleton(TYPE_SPIKE);
    if (skeleton) addChild(skeleton);
    kb::Size size = getContentSize();
    kb::Vec2 skeletonPosition;
    float skeletonRotation = 0;
    const char* standing = "standing_2";
    const char* rising = "uping_2";
    if (moveDirectionName == "Up") {
        setPosition(data.position);
        skeletonPosition = kb::Vec2(size.width * 0.5f, size.height);
    } else if (moveDirectionName == "Down") {
        setPosition(data.position.x, static_cast<float>(static_cast<double>(data.position.y) - kFloorSpikeDrop));
        skeletonPosition = kb::Vec2(size.width * 0.5f, kFloorSkeletonY);
        standing = "standing";
        rising = "uping";
    } else {
        // Any other direction, the empty string included, lands here: the skeleton hangs on the
        // right edge at mid height, turned by 90.
        setPosition(data.position);
        skeletonPosition = kb::Vec2(size.width, size.height * 0.5f);
        skeletonRotation = 90;
    }
    standingAnimation = standing;
    risingAnimation = rising;
    if (skeleton) {
        skeleton->setPosition(skeletonPosition);
        skeleton->setRotation(skeletonRotation);
        skeleton->setAnimation(0, standingAnimation, true);
    }
    setOpacity(0);
    objectType = TYPE_SPIKE;
    // When a body is not allowed yet, update() makes it on the first frame that permits one.
    if (physicBodyCreatable) createBody();
}

void Spike::createBody() {
    if (physicsBody) return;
    // The box starts without reported contacts; remakeBody() sets the mask afterwards.
    kb::PhysicsBody* body = makeEnemyBody(getBoundingBox().size, false, CATEGORY_SPIKE, 0, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

// The old body has to go and the pointer be cleared first, because createBody() returns at once
// while physicsBody is set.
void Spike::remakeBody(uint32_t contactTest) {
    if (physicsBody) {
        physicsBody->removeFromWorld();
        physicsBody = nullptr;
    }
    if (!physicBodyCreatable) return;
    createBody();
    if (physicsBody) physicsBody->setContactTestBitmask(contactTest);
}

void Spike::update(float dt) {
    if (physicBodyCreatable && !physicsBody) createBody();
    countdown -= dt;
    // The change needs a value below zero, not zero itself: with a period of 2 and steps of 0.5,
    // the countdown reads 1.5, 1, 0.5, 0 and flips at −0.5. The overshoot is then dropped, as the
    // countdown restarts from the full period.
    if (countdown >= 0) return;
    countdown = static_cast<float>(period);
    if (isAttacking) {
        isAttacking = false;
        if (skeleton) skeleton->setAnimation(0, standingAnimation, false);
        remakeBody(kLoweredContacts);
    } else {
        isAttacking = true;
        if (skeleton) skeleton->setAnimation(0, risingAnimation, false);
        remakeBody(kRaisedContacts);
    }
}

void Spike::serializedInstanceData(TILE_MAP_DATA& data) {
    data.moveDirection = moveDirectionName;
    // The truncated period is written back, so a "Timer" of 2.7 is saved as 2.
    data.interval = static_cast<float>(period);
}

}  // namespace kobrisk
