/*
 * A bullet that flies level: selfInit() stores the speed after the base setup, and createBody()
 * copies that stored speed to a body without gravity.
 */
#include "objects/WeaponKunai.h"

#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"

namespace kobrisk {

WeaponKunai* WeaponKunai::create(GameObject*) {
    auto* kunai = new (std::nothrow) WeaponKunai();
    if (!kunai || !kunai->initWithSpriteFrameName("kunai.png")) {
        delete kunai;
        return nullptr;
    }
    kunai->selfInit();
    kunai->autorelease();
    return kunai;
}

void WeaponKunai::selfInit() {
    BaseBullet::selfInit();
    velocity = kb::Vec2(kSpeed, 0);
    objectType = TYPE_KUNAI;
}

void WeaponKunai::createBody() {
    GameObject::createBody();
    if (!physicsBody) return;
    physicsBody->setGravityEnable(false);
    physicsBody->setVelocity(velocity);
    physicsBody->setCategoryBitmask(CATEGORY_KUNAI);
    physicsBody->setContactTestBitmask(CONTACT_MASK_KUNAI);
    // A zero collision mask means no body pushes it; the contact mask still reports hits.
    physicsBody->setCollisionBitmask(0);
}

}  // namespace kobrisk
