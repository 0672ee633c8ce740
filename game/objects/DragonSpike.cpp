/*
 * Runs an enemy that flies vertically at a constant speed and plays an attack at regular
 * intervals. update counts the flying time and starts attack, whose last animation leads through a
 * listener to fly and back to the flying loop. The velocity field holds the wanted motion, and
 * applyVelocity copies it to the body. isDestroyed stops the update cycle, while isDying lets the
 * death sequence run once, whether it starts from beAttacked or from a direct call.
 */
#include "objects/DragonSpike.h"

#include "actions/Actions.h"
#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
const std::string kFrameName = "sprite_dragonspike.png";
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kEnemyDeathSound = "sync_assets/sound/enemy_death.mp3";
}  // namespace

DragonSpike* DragonSpike::create(TILE_MAP_DATA& data) {
    DragonSpike* dragon = buildFromFrame<DragonSpike>(kFrameName, data);
    if (dragon) dragon->setPosition(data.position);
    return dragon;
}

void DragonSpike::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (properties.count("MoveDirection"))
        data.moveDirection = kb::findProperty(properties, "MoveDirection").asString();
    if (properties.count("Interval")) data.interval = kb::findProperty(properties, "Interval").asFloat();
    data.type = TYPE_DRAGON_SPIKE;
}

void DragonSpike::selfInit(TILE_MAP_DATA& data) {
    BaseEnemy::selfInit();
    attackInterval = data.interval;
    moveDirectionName = data.moveDirection;
    // Any value but "Up", an empty one included, flies down. jumpDirection must match the sign of
    // velocity, since revertDirection decides by it.
    if (moveDirectionName == "Up") {
        velocity = kb::Vec2(0, kSpeed);
        jumpDirection = JUMP_UP;
    } else {
        velocity = kb::Vec2(0, -kSpeed);
        jumpDirection = JUMP_DOWN;
    }
    if (makeSkeleton(TYPE_DRAGON_SPIKE)) {
        skeleton->setAnimation(0, "flying", true);
        kb::Size size = getContentSize();
        skeleton->setPosition(size.width * 0.5f, size.height * 0.5f);
        addChild(skeleton);
    }
    isAttacking = false;
    attackClock = 0;
    setOpacity(0);
    objectType = TYPE_DRAGON_SPIKE;
    if (physicBodyCreatable) {
        createBody();
        applyVelocity();
    }
}

void DragonSpike::createBody() {
    kb::PhysicsBody* body = makeEnemyBody(getBoundingBox().size, true, CATEGORY_DRAGON_SPIKE, CONTACT_MASK_DRAGON, 0,
                                          kb::Vec2(0, kBodyOffsetY));
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

void DragonSpike::applyVelocity() {
    if (physicsBody) physicsBody->setVelocity(velocity);
}

void DragonSpike::update(float dt) {
    if (isAttacking || isDestroyed) return;
    if (physicBodyCreatable && !physicsBody) {
        createBody();
        applyVelocity();
    }
    // Time spent attacking is not counted: with an interval of 2 and steps of 0.5, the fourth
    // counted update attacks.
    attackClock += dt;
    if (attackClock >= attackInterval) {
        // Set before the call, because attack may end at once and clear the flag; set afterwards
        // it would stay true and block the later updates.
        isAttacking = true;
        attack();
        attackClock = 0;
    }
}

void DragonSpike::attack() {
    if (!skeleton) {
        // Nothing to play: the attack ends at once.
        isAttacking = false;
        return;
    }
    skeleton->setAnimation(0, "transform_1", false);
    kb::TrackEntry* strike = skeleton->addAnimation(0, "attack", false, 0);
    auto done = [this](kb::TrackEntry*) {
        // When beAttacked kills the dragon, "death" replaces the strike and can end it; this test
        // keeps the flight animation from taking over.
        if (isDestroyed) return;
        isAttacking = false;
        // Runs as an action so that fly does not change the animation from inside the skeleton's
        // own callback.
        runAction(kb::CallFunc::create([this] { fly(); }));
    };
    if (strike) skeleton->setTrackEndListener(strike, done);
    else done(nullptr);
}

void DragonSpike::fly() {
    // Checked again because the action runs after the listener, and the state may have changed in
    // between.
    if (isAttacking || isDestroyed || !skeleton) return;
    skeleton->setAnimation(0, "transform_2", false);
    skeleton->addAnimation(0, "flying", true, 0);
}

bool DragonSpike::revertDirection() {
    if (jumpDirection == JUMP_DOWN) {
        jumpDirection = JUMP_UP;
        velocity.y = kSpeed;
    } else {
        jumpDirection = JUMP_DOWN;
        velocity.y = -kSpeed;
    }
    applyVelocity();
    return true;
}

void DragonSpike::beAttacked() {
    if (isDestroyed) return;
    // A dragon already dying from a stomp was scored by the stomp.
    if (!isDying) LevelScore::getInstance()->insertAnObject(objectType, 1);
    isAttacking = false;
    isDestroyed = true;
    if (physicsBody) physicsBody->setVelocity(kb::Vec2::ZERO);
    clearBody();
    runAnimateDeath();
}

void DragonSpike::runAnimateDeath() {
    // A stomp and a kunai may both reach a dragon that is already dying.
    if (isDying) return;
    isDying = true;
    AchievementManager::getInstance()->incrementAchievement(achievement::DRAGON_KNIGHT);
    playEnemySound(kEnemyDeathSound);
    auto leave = [this] {
        if (skeleton) skeleton->setOpacity(0);
        // Removal waits for an action, so the skeleton is not destroyed while its listener is
        // still running.
        runAction(kb::CallFunc::create([this] { removeInstance(); }));
    };
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "death", false) : nullptr;
    if (entry) skeleton->setTrackEndListener(entry, [leave](kb::TrackEntry*) { leave(); });
    else leave();
}

void DragonSpike::serializedInstanceData(TILE_MAP_DATA& data) {
    // This is the name as loaded; revertDirection does not change it.
    data.moveDirection = moveDirectionName;
    data.interval = attackInterval;
}

}  // namespace kobrisk
