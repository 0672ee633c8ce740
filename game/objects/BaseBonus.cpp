/*
 * Builds the pick-ups, gives them a static body and takes them off the map once eaten. A tile goes
 * through parse, which fills the record, and then create, which picks the class by data.type;
 * initBonus sets up the skeleton and body. While bodies cannot be made yet, update tries again
 * each frame. pickUp ends the bonus in a fixed order: body, animation, removal.
 */
#include "objects/BaseBonus.h"

#include "actions/Actions.h"
#include "model/ObjectTypes.h"
#include "model/PhysicsCategories.h"
#include "objects/Mutagen.h"
#include "objects/ObjectBuild.h"
#include "objects/Pizza.h"
#include "physics/PhysicsBody.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

BaseBonus* BaseBonus::create(TILE_MAP_DATA& data) {
    switch (data.type) {
        case TYPE_MUTAGEN: return Mutagen::create(data);
        case TYPE_PIZZA: return Pizza::create(data);
        default: return nullptr;
    }
}

void BaseBonus::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (!properties.count("ObjectType")) return;
    switch (getBonusType(kb::findProperty(properties, "ObjectType").asString())) {
        case TYPE_MUTAGEN: Mutagen::parse(properties, data); break;
        case TYPE_PIZZA: Pizza::parse(properties, data); break;
        default: break;
    }
}

void BaseBonus::initBonus(const TILE_MAP_DATA& data, GAME_OBJECT_TYPE_2 kind) {
    setPosition(data.position);
    objectType = kind;
    skeleton = makeKindSkeleton(kind);
    if (skeleton) {
        skeleton->setGlobalZOrder(kGlobalZ);
        skeleton->setAnimation(0, "nomal", true);
        // The size comes from the sprite, which must therefore be initialised before initBonus
        // runs. A 32 by 32 sprite puts the skeleton at (16, 16), its middle.
        kb::Size size = getBoundingBox().size;
        skeleton->setPosition(size.width * 0.5f, size.height * 0.5f);
        addChild(skeleton);
    }
    if (physicBodyCreatable) createBody();
    else scheduleUpdate();
}

void BaseBonus::update(float) {
    if (!physicBodyCreatable) return;
    unscheduleUpdate();
    createBody();
}

void BaseBonus::makeBonusBody(uint32_t category) {
    // A bonus has one body at most: a repeated call keeps the existing one.
    if (physicsBody) return;
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(getBoundingBox().size, kb::PHYSICSBODY_MATERIAL_DEFAULT);
    if (!body) return;
    body->setDynamic(false);
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(CONTACT_MASK_BONUS);
    // With no collision bits the hero walks through the bonus; only the contact mask makes the
    // touch known.
    body->setCollisionBitmask(0);
    setPhysicsBody(body);
    physicsBody = body;
}

void BaseBonus::pickUp() {
    // The body goes first, so that no further contact can start a second pick-up while the
    // animation plays.
    clearBody();
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "bonus", false) : nullptr;
    // Leaving is deferred to an action: the node must not go away inside the skeleton's callback.
    auto leave = [this] { runAction(kb::CallFunc::create([this] { removeInstance(); })); };
    if (!entry) {
        leave();  // nothing to wait for
        return;
    }
    kb::SkeletonAnimation* animation = skeleton;
    skeleton->setTrackEndListener(entry, [animation, leave](kb::TrackEntry*) {
        // The removal waits for its action to run, so the last pose is hidden until then.
        animation->setOpacity(0);
        leave();
    });
}

}  // namespace kobrisk
