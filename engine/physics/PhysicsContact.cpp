/*
 * Reads Chipmunk's arbiter for contact callbacks and ties a contact listener to the life of a
 * node. The contact objects copy nothing out of the arbiter: getters ask Chipmunk on each call,
 * and the pre-solve setters write straight into it. The listener registers a tracker with the
 * event dispatcher in attach, and PhysicsWorld reads that tracker's state before it calls the
 * listener or drops it.
 */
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
    // The code is tested as well as the pointer, because separate contacts are built with a real
    // arbiter.
    if (code == EventCode::SEPARATE || !arbiter) return Vec2::ZERO;
    cpVect n = cpArbiterGetNormal(arbiter);
    return {static_cast<float>(n.x), static_cast<float>(n.y)};
}

int PhysicsContact::getPointCount() const {
    if (code == EventCode::SEPARATE || !arbiter) return 0;
    return cpArbiterGetCount(arbiter);
}

Vec2 PhysicsContact::getPoint(int i) const {
    // getPointCount is 0 on separate or without an arbiter, so this range check covers those cases
    // too.
    if (i < 0 || i >= getPointCount()) return Vec2::ZERO;
    cpVect a = cpArbiterGetPointA(arbiter, i), b = cpArbiterGetPointB(arbiter, i);
    Vec2 origin = world ? world->getSpaceOrigin() : Vec2::ZERO;  // back to scene space
    // With surfaces at x 10 and 12 and the space origin at x 100, the result is (10 + 12) / 2 +
    // 100 = 111.
    return {static_cast<float>((a.x + b.x) / 2 + origin.x), static_cast<float>((a.y + b.y) / 2 + origin.y)};
}

float PhysicsContactPreSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(arbiter)); }
void PhysicsContactPreSolve::setRestitution(float restitution) { cpArbiterSetRestitution(arbiter, restitution); }
float PhysicsContactPreSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(arbiter)); }
void PhysicsContactPreSolve::setFriction(float friction) { cpArbiterSetFriction(arbiter, friction); }
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    cpArbiterSetSurfaceVelocity(arbiter, cpv(velocity.x, velocity.y));
}

float PhysicsContactPostSolve::getRestitution() const { return static_cast<float>(cpArbiterGetRestitution(arbiter)); }
float PhysicsContactPostSolve::getFriction() const { return static_cast<float>(cpArbiterGetFriction(arbiter)); }
Vec2 PhysicsContactPostSolve::getTotalImpulse() const {
    cpVect j = cpArbiterTotalImpulse(arbiter);
    return {static_cast<float>(j.x), static_cast<float>(j.y)};
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* listener = new (std::nothrow) EventListenerPhysicsContact();
    if (listener) listener->autorelease();
    return listener;
}

EventListenerPhysicsContact::~EventListenerPhysicsContact() { detach(); }

bool EventListenerPhysicsContact::attach(Node* node) {
    // A listener follows one node at a time, so an earlier tracker goes first.
    detach();
    EventListenerCustom* trackerListener = EventListenerCustom::create(kTrackerEventName, nullptr);
    if (!trackerListener) return false;
    tracker = trackerListener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(trackerListener, node);
    // On false the unregistered tracker stays set; detach and getAssociatedNode both test the
    // registration.
    return tracker->isRegistered();
}

void EventListenerPhysicsContact::detach() {
    if (!tracker) return;
    if (tracker->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(tracker.get());
    tracker = nullptr;
}

// Null makes PhysicsWorld::compactListeners drop the listener.
Node* EventListenerPhysicsContact::getAssociatedNode() const {
    return tracker && tracker->isRegistered() ? tracker->getAssociatedNode() : nullptr;
}


}  // namespace kb
