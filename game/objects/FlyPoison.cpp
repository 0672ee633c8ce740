/*
 * Flies a zig-zag by turning each axis on its own. update compares the position with turnPoint,
 * which starts at the spawn position; when an axis has gone far enough, that part of velocity
 * flips and that part of turnPoint moves to the current place. The velocity field holds the wanted
 * speed, and applyVelocity copies it to the body if there is one. A kunai hit scores and then goes
 * through runAnimateDeath, which stops the fly and removes it after "death".
 */
#include "objects/FlyPoison.h"

#include <cstdlib>

#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kEnemyDeathSound = "sync_assets/sound/enemy_death.mp3";
}  // namespace

FlyPoison* FlyPoison::create(TILE_MAP_DATA& data) {
    FlyPoison* fly = buildFromFrame<FlyPoison>("sprite_fly.png", data);
    if (fly) fly->setPosition(data.position);
    return fly;
}

void FlyPoison::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (properties.count("MoveDirection"))
        data.moveDirection = kb::findProperty(properties, "MoveDirection").asString();
    if (properties.count("Interval")) data.interval = kb::findProperty(properties, "Interval").asFloat();
    data.type = TYPE_FLY_POISON;
}

void FlyPoison::selfInit(TILE_MAP_DATA& data) {
    jumpDirection = JUMP_UP;
    BaseEnemy::selfInit();
    moveDirectionName = data.moveDirection;
    // Any value but "Left", an empty one included, sends the fly right.
    if (moveDirectionName == "Left") {
        velocity = kb::Vec2(-kSpeedX, kSpeedY);
        currentDirection = DIRECTION_LEFT;
    } else {
        // The art faces left; a fly going right is mirrored.
        velocity = kb::Vec2(kSpeedX, kSpeedY);
        currentDirection = DIRECTION_RIGHT;
        setScaleX(-getScaleX());
    }
    if (makeSkeleton(TYPE_FLY_POISON)) {
        skeleton->setAnimation(0, "flying", true);
        kb::Size size = getContentSize();
        skeleton->setPosition(size.width * 0.5f, size.height * 0.5f);
        addChild(skeleton);
    }
    ratePoison = data.interval;
    turnPoint = data.position;
    setOpacity(0);
    objectType = TYPE_FLY_POISON;
    if (physicBodyCreatable) {
        createBody();
        applyVelocity();
    }
}

void FlyPoison::createBody() {
    if (physicsBody) return;
    kb::PhysicsBody* body = makeEnemyBody(getBoundingBox().size, true, CATEGORY_FLY_POISON, CONTACT_MASK_ENEMY, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

void FlyPoison::applyVelocity() {
    if (physicsBody) physicsBody->setVelocity(velocity);
}

void FlyPoison::update(float) {
    // A body made this late has not been given the fly's speed. Without applyVelocity it would
    // hang still and, staying at turnPoint, would not turn either.
    if (physicBodyCreatable && !physicsBody) {
        createBody();
        applyVelocity();
    }
    // A dying fly stays where it is: a turn would start it moving again.
    if (isDestroyed) return;
    const kb::Vec2& p = getPosition();
    // The cast drops the fraction, so 64.9 counts as 64 and the turn comes at 65 points. Spawned
    // at y 100, the fly climbs to about 165, turns there and comes back down to about 100.
    if (std::abs(static_cast<int>(p.y - turnPoint.y)) > kReachY) revertJum();
    if (std::abs(static_cast<int>(p.x - turnPoint.x)) > kReachX) revertDirection();
}

void FlyPoison::revertJum() {
    turnPoint.y = getPositionY();
    if (jumpDirection == JUMP_DOWN) {
        jumpDirection = JUMP_UP;
        velocity.y = kSpeedY;
    } else {
        jumpDirection = JUMP_DOWN;
        velocity.y = -kSpeedY;
    }
    applyVelocity();
}

bool FlyPoison::revertDirection() {
    turnPoint.x = getPositionX();
    // The mirroring and currentDirection flip together; changing one alone would leave the fly
    // moving backwards.
    setScaleX(-getScaleX());
    if (currentDirection == DIRECTION_LEFT) {
        currentDirection = DIRECTION_RIGHT;
        velocity.x = kSpeedX;
    } else {
        currentDirection = DIRECTION_LEFT;
        velocity.x = -kSpeedX;
    }
    applyVelocity();
    return true;
}

void FlyPoison::beAttacked() {
    if (isDestroyed) return;
    // isDestroyed is left for runAnimateDeath to set: set here, it would make that call return at
    // once, with no death and no removal.
    LevelScore::getInstance()->insertAnObject(objectType, 1);
    runAnimateDeath();
}

void FlyPoison::runAnimateDeath() {
    if (isDestroyed) return;
    isDestroyed = true;
    AchievementManager::getInstance()->incrementAchievement(achievement::FLIES_MUST_DIE);
    playEnemySound(kEnemyDeathSound);
    if (physicsBody) physicsBody->setVelocity(kb::Vec2::ZERO);
    clearBody();
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "death", false) : nullptr;
    auto leave = [this] { hideAndThen([this] { removeInstance(); }); };
    if (!entry) {
        leave();
        return;
    }
    // The listener holds its own copy of leave, since it runs after this method has returned.
    skeleton->setTrackCompleteListener(entry, [leave](kb::TrackEntry*) { leave(); });
}

void FlyPoison::serializedInstanceData(TILE_MAP_DATA& data) {
    // The name read at the start goes back, not the current heading, so a fly rebuilt from the
    // record sets off the same way again.
    data.moveDirection = moveDirectionName;
    data.interval = ratePoison;
}

}  // namespace kobrisk
