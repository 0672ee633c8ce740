/*
 * Gives projectiles their shared behaviour: choosing the kind from the thrower, mirroring,
 * removal, and edges in world space. Reversing a projectile goes through the same removal as
 * spending it, and that drops the body before the node.
 */
#include "objects/BaseBullet.h"

#include <cmath>

#include "objects/WeaponKunai.h"

namespace kobrisk {

BaseBullet* BaseBullet::create(GameObject* owner) {
    if (!owner || !owner->getCanShoot()) return nullptr;
    if (owner->getBulletType() == TYPE_KUNAI) return WeaponKunai::create(owner);
    return nullptr;
}

void BaseBullet::selfInit() {
    isFlipped = false;
    setGlobalZOrder(0);
}

void BaseBullet::removeInstance() {
    clearBody();
    GameObject::removeInstance();
}

bool BaseBullet::revertDirection() {
    removeInstance();
    return false;
}

void BaseBullet::flipX() {
    isFlipped = !isFlipped;
    // The sign comes from the flag and the size from the absolute value, so a scale of 0.5 becomes
    // −0.5 and then 0.5 again.
    setScaleX(isFlipped ? -std::abs(getScaleX()) : std::abs(getScaleX()));
}

void BaseBullet::clean() { removeFromParentAndCleanup(true); }

kb::Vec2 BaseBullet::worldPosition() const {
    return getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
}

// The four edges lie half the box's size from the world position: at x = 100 with a width of 20,
// left is 90 and right is 110.
float BaseBullet::getLeft() const { return worldPosition().x - getBoundingBox().size.width * 0.5f; }

float BaseBullet::getRight() const { return worldPosition().x + getBoundingBox().size.width * 0.5f; }

float BaseBullet::getTop() const { return worldPosition().y + getBoundingBox().size.height * 0.5f; }

float BaseBullet::getBottom() const { return worldPosition().y - getBoundingBox().size.height * 0.5f; }

}  // namespace kobrisk
