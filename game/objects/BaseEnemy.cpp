/*
 * Reads enemy tiles, builds the matching enemy class and supplies the steps the kinds share. The
 * "ObjectType" text selects the reader that fills the record, and the record's type later selects
 * the class in create. The kinds then draw on the common parts here: resting state, skeleton,
 * sound, body and the delayed end after the death animation.
 */
#include "objects/BaseEnemy.h"

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "model/ObjectTypes.h"
#include "objects/CrazyDog.h"
#include "objects/DragonSpike.h"
#include "objects/DummyPanda.h"
#include "objects/FlameRoot.h"
#include "objects/FlyPoison.h"
#include "objects/ObjectBuild.h"
#include "objects/Spike.h"
#include "physics/PhysicsBody.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
constexpr float kRemoveDelay = 0.1f;

GAME_OBJECT_TYPE_2 enemyKindOf(const kb::PropertyMap& properties) {
    // A tile without "ObjectType" is treated like one with an unknown name: both give TYPE_EMPTY,
    // which falls to parseKind's default and changes nothing.
    if (!properties.count("ObjectType")) return TYPE_EMPTY;
    return getEnemyType(kb::findProperty(properties, "ObjectType").asString());
}

/// The readers of every kind but the panda, which the two entry points treat differently.
void parseKind(GAME_OBJECT_TYPE_2 kind, const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    // A new kind needs a case here, which serves both entry points, and another in create; without
    // the second its record is read but builds no enemy.
    switch (kind) {
        case TYPE_FLY_POISON: FlyPoison::parse(properties, data); break;
        case TYPE_DRAGON_SPIKE: DragonSpike::parse(properties, data); break;
        case TYPE_CRAZY_DOG: CrazyDog::parse(properties, data); break;
        case TYPE_SPIKE: Spike::parse(properties, data); break;
        case TYPE_FLAME_ROOT: FlameRoot::parse(properties, data); break;
        default: break;
    }
}
}  // namespace

BaseEnemy* BaseEnemy::create(TILE_MAP_DATA& data) {
    switch (data.type) {
        case TYPE_FLY_POISON: return FlyPoison::create(data);
        case TYPE_DUMMY_PANDA: return DummyPanda::create(data);
        case TYPE_DRAGON_SPIKE: return DragonSpike::create(data);
        case TYPE_CRAZY_DOG: return CrazyDog::create(data);
        case TYPE_SPIKE: return Spike::create(data);
        case TYPE_FLAME_ROOT: return FlameRoot::create(data);
        default: return nullptr;
    }
}

void BaseEnemy::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    GAME_OBJECT_TYPE_2 kind = enemyKindOf(properties);
    if (kind == TYPE_DUMMY_PANDA) DummyPanda::parse(properties, data);
    else parseKind(kind, properties, data);
}

void BaseEnemy::parseForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    GAME_OBJECT_TYPE_2 kind = enemyKindOf(properties);
    if (kind == TYPE_DUMMY_PANDA) DummyPanda::parseForBalance(properties, data);
    else parseKind(kind, properties, data);
}

BaseEnemy::BaseEnemy() { setGlobalZOrder(kGlobalZ); }

// Resets flags and draw order only. Speed, damage, gap and freeze keep their values, so a kind
// that needs others must set them itself.
void BaseEnemy::selfInit() {
    isAttacking = false;
    setGlobalZOrder(kGlobalZ);
    canShoot = false;
    setAllowMove(false);
}

kb::SkeletonAnimation* BaseEnemy::makeSkeleton(GAME_OBJECT_TYPE_2 kind) {
    // The member takes the result even when it is null, so callers must check before placing or
    // adding the skeleton.
    skeleton = makeKindSkeleton(kind);
    if (skeleton) skeleton->setGlobalZOrder(kGlobalZ);
    return skeleton;
}

void BaseEnemy::playEnemySound(const std::string& file) { playSoundEffect(file); }

void BaseEnemy::hideAndThen(std::function<void()> then) {
    if (skeleton) skeleton->setOpacity(0);
    // This must come before runAction, or the new sequence would be stopped as well. It also means
    // that a second call within the delay drops the first call's `then`, and only the later one
    // runs.
    stopAllActions();
    runAction(kb::Sequence::create(kb::DelayTime::create(kRemoveDelay), kb::CallFunc::create(std::move(then))));
}

// Sets up the body but does not attach it: the caller gives it to its node, and must expect null
// when the box cannot be made.
kb::PhysicsBody* makeEnemyBody(const kb::Size& size, bool dynamic, uint32_t category, uint32_t contactTest,
                               uint32_t collision, const kb::Vec2& offset) {
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(size, kb::PHYSICSBODY_MATERIAL_DEFAULT, offset);
    if (!body) return nullptr;
    body->setDynamic(dynamic);
    // A dynamic body would otherwise fall out of its place. Gravity does not move a static one, so
    // its setting is left alone.
    if (dynamic) body->setGravityEnable(false);
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(contactTest);
    body->setCollisionBitmask(collision);
    return body;
}

}  // namespace kobrisk
