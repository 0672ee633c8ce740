/*
 * Gives map objects a default box body and two ways off the map, which differ only in the callback
 * they run. Both silence the body first and detach the node last.
 */
#include "model/GameObject.h"

#include "physics/PhysicsBody.h"

namespace kobrisk {

bool GameObject::physicBodyCreatable = false;

GameObject* GameObject::create() { return kb::createAutoreleased<GameObject>(); }

bool GameObject::init() { return kb::Sprite::init(); }

void GameObject::createBody() {
    kb::Rect box = getBoundingBox();
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(box.size, kb::PhysicsMaterial(1, 0, 0));
    // Without a new box, the node and physicsBody stay as they were; removeBody and clearBody do
    // nothing while the pointer is null.
    if (!body) return;
    body->setRotationEnable(false);
    body->setLinearDamping(0);
    body->setAngularDamping(0);
    setPhysicsBody(body);
    physicsBody = body;
}

void GameObject::removeBody() {
    if (physicsBody) physicsBody->removeFromWorld();
}

void GameObject::clearBody() {
    if (physicsBody) physicsBody->setContactTestBitmask(0);
}

void GameObject::removeInstance() {
    kb::RefPtr<GameObject> keep(this);  // the callback and cleanMe may drop the last reference
    clearBody();
    if (cleanInstanceCallback) cleanInstanceCallback(this);
    cleanMe();
}

void GameObject::saveInstaneState() {
    kb::RefPtr<GameObject> keep(this);
    clearBody();
    // Runs before cleanMe, while the node still has its parent.
    if (saveInstanceCallback) saveInstanceCallback(this);
    cleanMe();
}

void GameObject::cleanMe() { removeFromParentAndCleanup(true); }

}  // namespace kobrisk
