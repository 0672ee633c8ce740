#include "physics/PhysicsContact.h"

#include <chipmunk.h>

#include <new>

#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "physics/PhysicsWorld.h"

namespace kb {

namespace {
// Never dispatched: the listener only borrows the dispatcher's tracking of its node.
const char* const kTrackerEventName = "kb.physics.contact-listener";
}  // namespace

Vec2 PhysicsContact::getNormal() const {
    if (_code == EventCode::SEPARATE || !_arbiter) return Vec2::ZERO;
    cpVect n = cpArbiterGetNormal(_arbiter);
    return {static_cast<float>(n.x), static_cast<float>(n.y)};
}

int PhysicsContact::getPointCount() const {
    if (_code == EventCode::SEPARATE || !_arbiter) return 0;
    return cpArbiterGetCount(_arbiter);
}

Vec2 PhysicsContact::getPoint(int i) const {
    if (i < 0 || i >= getPointCount()) return Vec2::ZERO;
    cpVect a = cpArbiterGetPointA(_arbiter, i), b = cpArbiterGetPointB(_arbiter, i);
    Vec2 origin = _world ? _world->getSpaceOrigin() : Vec2::ZERO;  // back to scene space
    return {static_cast<float>((a.x + b.x) / 2 + origin.x), static_cast<float>((a.y + b.y) / 2 + origin.y)};
}

float PhysicsContactPreSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arbiter)); }
void PhysicsContactPreSolve::setRestitution(float restitution) { cpArbiterSetRestitution(_arbiter, restitution); }
float PhysicsContactPreSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arbiter)); }
void PhysicsContactPreSolve::setFriction(float friction) { cpArbiterSetFriction(_arbiter, friction); }
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    cpArbiterSetSurfaceVelocity(_arbiter, cpv(velocity.x, velocity.y));
}

float PhysicsContactPostSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(_arbiter)); }
float PhysicsContactPostSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(_arbiter)); }
Vec2 PhysicsContactPostSolve::getTotalImpulse() const {
    cpVect j = cpArbiterTotalImpulse(_arbiter);
    return {static_cast<float>(j.x), static_cast<float>(j.y)};
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* listener = new (std::nothrow) EventListenerPhysicsContact();
    if (listener) listener->autorelease();
    return listener;
}

EventListenerPhysicsContact::~EventListenerPhysicsContact() { detach(); }

bool EventListenerPhysicsContact::attach(Node* node) {
    detach();
    EventListenerCustom* tracker = EventListenerCustom::create(kTrackerEventName, nullptr);
    if (!tracker) return false;
    _tracker = tracker;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(tracker, node);
    return _tracker->isRegistered();
}

void EventListenerPhysicsContact::detach() {
    if (!_tracker) return;
    if (_tracker->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(_tracker.get());
    _tracker = nullptr;
}

Node* EventListenerPhysicsContact::getAssociatedNode() const {
    return _tracker && _tracker->isRegistered() ? _tracker->getAssociatedNode() : nullptr;
}


}  // namespace kb
