/*
 * Builds a flame whose drawing, body and speed all come from one direction, then lets it fly until
 * a hit bursts it. selfInit stores the direction before it calls createBody, which picks the box
 * and velocity from it; gravity is off, so nothing here has to steer the flame afterwards.
 * beAttacked takes the body away and starts the burst, and the flame leaves its map when that is
 * over.
 */
#include "objects/Flame.h"

#include "actions/Actions.h"
#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
// Kept as a string: an object built in play makes no name.
const std::string kFrameName = "sprite_flame.png";
}  // namespace

Flame* Flame::create(MOVE_DIRECTION direction) {
    auto* flame = new (std::nothrow) Flame();
    if (!flame || !flame->initWithSpriteFrameName(kFrameName)) {
        delete flame;
        return nullptr;
    }
    flame->selfInit(direction);
    flame->autorelease();
    return flame;
}

void Flame::selfInit(MOVE_DIRECTION direction) {
    BaseBullet::selfInit();
    setOpacity(0);
    currentDirection = direction;
    canShoot = true;
    bulletType = TYPE_FLAME;
    velocity = kb::Vec2::ZERO;
    skeleton = makeKindSkeleton(TYPE_FLAME);
    if (skeleton) {
        skeleton->setGlobalZOrder(kGlobalZ);
        skeleton->setAnimation(0, "flying", true);
        addChild(skeleton);
        kb::Size size = getContentSize();
        // Only the skeleton is turned, not the sprite, so getBoundingBox in createBody still gives
        // the upright size and the side cases there must swap width and height themselves.
        switch (direction) {
            case DIRECTION_UP:
                skeleton->setScaleY(-skeleton->getScaleY());
                skeleton->setPosition(size.width * 0.5f, size.height);
                break;
            case DIRECTION_DOWN: skeleton->setPosition(size.width * 0.5f, 6); break;
            case DIRECTION_LEFT:
                skeleton->setRotation(-90);
                skeleton->setPosition(size.width * 0.5f, size.height);
                break;
            default:
                skeleton->setRotation(90);
                skeleton->setPosition(size.width * 0.5f, size.height);
                break;
        }
    }
    createBody();
    objectType = TYPE_FLAME;
}

void Flame::createBody() {
    kb::Size size = getBoundingBox().size;
    kb::Size box;
    kb::Vec2 offset;
    switch (currentDirection) {
        case DIRECTION_UP:
            box = size;
            offset = kb::Vec2(0, 17);
            // Up and down name the way the root faces, so the flame flies the other way: up gives
            // (0, -170). Left and right are taken as they stand.
            velocity = kb::Vec2(0, -kSpeed);
            break;
        case DIRECTION_DOWN:
            box = size;
            offset = kb::Vec2(0, -12);
            velocity = kb::Vec2(0, kSpeed);
            break;
        case DIRECTION_LEFT:
            // The box lies on its side: a sprite of 20 by 40 points gets one 40 wide and 20 high.
            box = kb::Size(size.height, size.width);
            offset = kb::Vec2(7, 9.5f);
            velocity = kb::Vec2(-kSpeed, 0);
            break;
        case DIRECTION_RIGHT:
            box = kb::Size(size.height, size.width);
            offset = kb::Vec2(-6, 9.5f);
            velocity = kb::Vec2(kSpeed, 0);
            break;
        default: break;  // no box: the flame stands still and touches nothing
    }
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(box, kb::PhysicsMaterial(1, 0, 0), offset);
    if (!body) return;
    body->setVelocity(velocity);
    body->setDynamic(true);
    body->setGravityEnable(false);
    body->setCategoryBitmask(CATEGORY_FLAME);
    body->setContactTestBitmask(CONTACT_MASK_FLAME);
    // Nothing pushes the flame off course; a hit shows only as a contact report.
    body->setCollisionBitmask(0);
    setPhysicsBody(body);
    physicsBody = body;
}

void Flame::beAttacked() {
    if (isDestroyed) return;
    // Set before the burst because runAnimateDeath has no check of its own; this flag is what
    // stops a second contact from starting it again.
    isDestroyed = true;
    removeBody();
    runAnimateDeath();
}

void Flame::runAnimateDeath() {
    // The removal runs as an action, never inside the skeleton's callback.
    auto leave = [this] {
        if (skeleton) skeleton->setOpacity(0);
        runAction(kb::CallFunc::create([this] { removeInstance(); }));
    };
    // Without a skeleton or a "burst" entry the flame leaves at once, so it does not linger on the
    // map with no body.
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "burst", false) : nullptr;
    if (entry) skeleton->setTrackEndListener(entry, [leave](kb::TrackEntry*) { leave(); });
    else leave();
}

}  // namespace kobrisk
