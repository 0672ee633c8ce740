/*
 * Wraps one Chipmunk body with the shapes it owns and ties it to a scene node. The factories
 * create a body and add shapes, and each added shape passes through adoptShape(), which recomputes
 * the mass and collision filter. Setters store the wanted value in the wrapper, then write it to
 * Chipmunk at once or, when the body is listed in a world and the change has to wait, ask that
 * world for a refresh. Node enter and exit turn into join and leave requests to the scene's
 * physics world.
 */
#include "physics/PhysicsBody.h"

#include <chipmunk.h>

#include <cmath>
#include <limits>
#include <new>

#include "core/Log.h"
#include "core/Scene.h"
#include "physics/ChipmunkFields.h"
#include "physics/PhysicsWorld.h"

namespace kb {

namespace {

const char* const kTag = "physics";

cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }

bool finite(float v) { return std::isfinite(v); }

// Gravity off and damping go through a custom velocity update; plain bodies keep Chipmunk's own.
void bodyVelocityFunc(cpBody* cp, cpVect gravity, cpFloat damping, cpFloat dt) {
    // The user data is the wrapper stored by init(); this function relies on it being set.
    auto* body = static_cast<PhysicsBody*>(cpBodyGetUserData(cp));
    cpBodyUpdateVelocity(cp, body->isGravityEnabled() ? gravity : cpvzero, damping, dt);
    // Dividing by 1 + dt * damping slows the body without ever reversing it, however large the
    // damping. With dt = 1/60 and damping 6 the divisor is 1.1, so a speed of 110 becomes 100. It
    // comes after the normal update, so this step's gravity is damped too.
    if (body->getLinearDamping() > 0)
        cpBodySetVelocity(cp, cpvmult(cpBodyGetVelocity(cp), 1.0 / (1.0 + dt * body->getLinearDamping())));
    if (body->getAngularDamping() > 0)
        cpBodySetAngularVelocity(cp, cpBodyGetAngularVelocity(cp) / (1.0 + dt * body->getAngularDamping()));
}

// Gravity off without damping, the commonest custom case (the screen's border follows the camera).
void weightlessVelocityFunc(cpBody* cp, cpVect, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(cp, cpvzero, damping, dt);
}

}  // namespace

PhysicsBody::PhysicsBody() = default;

// The new body is autoreleased, so a caller that wants to keep it must attach it to a node or
// retain it. A failed init() deletes it and gives null.
PhysicsBody* PhysicsBody::create() {
    auto* body = new (std::nothrow) PhysicsBody();
    if (body && body->init()) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

bool PhysicsBody::init() {
    // Starts as a dynamic body of mass 1 that cannot be turned; the real mass and moment arrive
    // with the first shape.
    body = cpBodyNew(1, INFINITY);
    if (!body) return false;
    cpBodySetUserData(body, this);
    return true;
}

PhysicsBody::~PhysicsBody() {
    // The world holds the bodies it simulates, so a body dies only outside Chipmunk's space.
    assert(!listed && "a physics body was destroyed while still in a world");
    // Chipmunk shapes point at their body, so they have to go before it is freed.
    shapes.clear();
    if (body) cpBodyFree(body);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected along with
    // zero and negative sizes.
    if (!(size.width > 0 && size.height > 0 && finite(size.width) && finite(size.height))) {
        KB_LOGE(kTag, "PhysicsBody::createBox: bad size %g x %g", size.width, size.height);
        return nullptr;
    }
    PhysicsBody* body = create();
    // When the shape fails, the body is simply left to the autorelease pool.
    if (!body || !body->addBox(size, material, offset)) return nullptr;
    return body;
}

// Builds a hollow, static rectangle out of four edge segments centred on `offset`. `border` is the
// full line thickness, half of it on either side of the edge.
PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    if (!(size.width > 0 && size.height > 0 && finite(size.width) && finite(size.height))) {
        KB_LOGE(kTag, "PhysicsBody::createEdgeBox: bad size %g x %g", size.width, size.height);
        return nullptr;
    }
    float hw = size.width / 2, hh = size.height / 2;
    // The first corner is repeated at the end so that side i always runs from corners[i] to
    // corners[i + 1]. Side 0 goes from corner 0 to 1 and has corners 3 and 2 as neighbours; side 3
    // goes from corner 3 back to 0 and has 2 and 1.
    Vec2 corners[5] = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh), offset + Vec2(-hw, hh),
                       offset + Vec2(-hw, -hh)};
    PhysicsBody* body = create();
    if (!body) return nullptr;
    for (int i = 0; i < 4; ++i) {
        PhysicsShape* s = body->addEdgeSegment(corners[i], corners[i + 1], material, border);
        if (!s) return nullptr;
        // A closed loop: each side knows the sides before and after it.
        cpSegmentShapeSetNeighbors(s->getCpShape(), toCp(corners[(i + 3) % 4]), toCp(corners[(i + 2) % 4]));
    }
    body->setDynamic(false);
    return body;
}

// Joins `count` points with count - 1 static segments and leaves the chain open. Two equal points
// in a row make addEdgeSegment() refuse, and then the whole chain returns null.
PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border) {
    if (!points || count < 2) {
        KB_LOGE(kTag, "PhysicsBody::createEdgeChain: needs at least 2 points, got %d", points ? count : 0);
        return nullptr;
    }
    PhysicsBody* body = create();
    if (!body) return nullptr;
    for (int i = 0; i + 1 < count; ++i) {
        PhysicsShape* s = body->addEdgeSegment(points[i], points[i + 1], material, border);
        if (!s) return nullptr;
        // Chipmunk smooths contacts across joints with the neighbours; the open ends have none.
        Vec2 prev = i > 0 ? points[i - 1] : points[i];
        // At an open end the segment's own end point stands in for the neighbour. For points 0, 1,
        // 2 the first segment gets 0 and 2, and so does the second.
        Vec2 next = i + 2 < count ? points[i + 2] : points[i + 1];
        cpSegmentShapeSetNeighbors(s->getCpShape(), toCp(prev), toCp(next));
    }
    body->setDynamic(false);
    return body;
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
    PhysicsBody* body = create();
    if (!body || !body->addEdgeSegment(a, b, material, border)) return nullptr;
    body->setDynamic(false);
    return body;
}

PhysicsShape* PhysicsBody::addBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    if (!(size.width > 0 && size.height > 0 && finite(size.width) && finite(size.height) && finite(offset.x) &&
          finite(offset.y))) {
        KB_LOGE(kTag, "PhysicsBody::addBox: bad box %g x %g at (%g, %g)", size.width, size.height, offset.x, offset.y);
        return nullptr;
    }
    if (listed) {
        KB_LOGE(kTag, "PhysicsBody::addBox: shapes cannot be added to a body already in a world");
        return nullptr;
    }
    // The box is centred on `offset`: 40 x 20 at (10, 0) spans x from -10 to 30 and y from -10 to
    // 10.
    cpBB bb = cpBBNew(offset.x - size.width / 2, offset.y - size.height / 2, offset.x + size.width / 2,
                      offset.y + size.height / 2);
    cpShape* cp = cpBoxShapeNew2(body, bb, 0);
    // The area turns density into mass later. The moment passed along is for a mass of 1 about the
    // body's origin, so an off-centre box has a larger one: about 167 for 40 x 20 at the origin,
    // about 267 at (10, 0).
    float area = size.width * size.height;
    return adoptShape(std::make_unique<PhysicsShape>(this, cp, PhysicsShape::Type::BOX, material, area,
                                                     static_cast<float>(cpMomentForBox2(1, bb))));
}

PhysicsShape* PhysicsBody::addEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border) {
    if (!(finite(a.x) && finite(a.y) && finite(b.x) && finite(b.y)) || a == b) {
        KB_LOGE(kTag, "PhysicsBody::addEdgeSegment: bad edge (%g, %g)-(%g, %g)", a.x, a.y, b.x, b.y);
        return nullptr;
    }
    if (listed) {
        KB_LOGE(kTag, "PhysicsBody::addEdgeSegment: shapes cannot be added to a body already in a world");
        return nullptr;
    }
    // A border of 2 gives a radius of 1; a negative or non-finite border gives a line without
    // thickness.
    float radius = finite(border) && border > 0 ? border / 2 : 0;
    cpShape* cp = cpSegmentShapeNew(body, toCp(a), toCp(b), radius);
    return adoptShape(
        std::make_unique<PhysicsShape>(this, cp, PhysicsShape::Type::EDGE_SEGMENT, material, 0.0f,
                                       static_cast<float>(cpMomentForSegment(1, toCp(a), toCp(b), radius))));
}

// Takes ownership; the returned pointer lives as long as the body keeps the shape. The shape must
// be in the list before the two updates, because both loop over it.
PhysicsShape* PhysicsBody::adoptShape(std::unique_ptr<PhysicsShape> shape) {
    PhysicsShape* s = shape.get();
    shapes.push_back(std::move(shape));
    updateMassFromShapes();
    applyFilterToChipmunk();
    return s;
}

// Derives mass and moment per unit of mass from all shapes. A mass given through setMass() is
// kept, while the moment per unit still follows the shapes.
void PhysicsBody::updateMassFromShapes() {
    double totalMass = 0, moment = 0, plainMoment = 0;
    for (auto& s : shapes) {
        double m = static_cast<double>(s->getMaterial().density) * s->getArea();
        totalMass += m;
        moment += m * s->getUnitMoment();
        plainMoment += s->getUnitMoment();
    }
    // The average is weighted by mass: shapes of mass 100 and 200 with unit moments 16 and 40 give
    // (1600 + 8000) / 300 = 32. If no shape has mass, as with edges, a plain average is used.
    if (totalMass > 0) unitMoment = static_cast<float>(moment / totalMass);
    else unitMoment = shapes.empty() ? 0.0f : static_cast<float>(plainMoment / static_cast<double>(shapes.size()));
    // Edges have no area; a dynamic edge body weighs 1 until told otherwise.
    if (!massSet) mass = totalMass > 0 ? static_cast<float>(totalMass) : 1.0f;
    applyMassToChipmunk();
}

// Infinity tells Chipmunk that nothing can turn the body. Otherwise the moment scales with the
// mass, so setMass() needs no new look at the shapes.
float PhysicsBody::getMoment() const {
    if (!rotationEnabled || unitMoment <= 0) return std::numeric_limits<float>::infinity();
    return mass * unitMoment;
}

void PhysicsBody::applyMassToChipmunk() {
    // `dynamic` is the wanted type and Chipmunk's is the actual one; they differ while a listed
    // body waits for its refresh. Chipmunk refuses a mass on a body that is not dynamic, so both
    // must agree.
    if (!dynamic || cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetMass(body, mass);
    cpBodySetMoment(body, getMoment());
}

void PhysicsBody::applyFilterToChipmunk() {
    // Chipmunk only pre-filters: a pair survives when either of our two rules could hold. The
    // exact rules run in the world's collision handler.
    cpShapeFilter filter = cpShapeFilterNew(CP_NO_GROUP, categoryBitmask, collisionBitmask | contactTestBitmask);
    // Chipmunk keeps filters per shape, so the body's masks are copied to each. Collision mask 2
    // with contact mask 4 lets categories in 6 through.
    for (auto& s : shapes) cpShapeSetFilter(s->getCpShape(), filter);
}

void PhysicsBody::updateVelocityFunc() {
    const bool damped = linearDamping > 0 || angularDamping > 0;
    // Damping is tested first because bodyVelocityFunc also handles gravity being off, whereas the
    // other two functions ignore the body's own damping.
    cpBodyVelocityFunc func = damped           ? bodyVelocityFunc
                              : gravityEnabled ? cpBodyUpdateVelocity
                                               : weightlessVelocityFunc;
    cpBodySetVelocityUpdateFunc(body, func);
}

void PhysicsBody::setDynamic(bool becomeDynamic) {
    if (dynamic == becomeDynamic) return;
    dynamic = becomeDynamic;
    if (world) world->forgetFollowing();  // static and dynamic bodies follow their nodes differently
    // The type of a listed body is not touched here; the world applies it on refresh. Outside a
    // world it changes immediately.
    if (listed && world) {
        world->requestRefresh(this);
    } else {
        cpBodySetType(body, becomeDynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC);
        // Chipmunk does not preserve a mass and moment set by hand when the type changes, so they
        // are written again. For a body turned static this does nothing.
        applyMassToChipmunk();
    }
}

void PhysicsBody::setMass(float value) {
    if (!(value > 0 && finite(value))) {
        KB_LOGW(kTag, "PhysicsBody::setMass: ignoring mass %g (must be positive)", value);
        return;
    }
    mass = value;
    // From now on shapes added later no longer change the mass.
    massSet = true;
    applyMassToChipmunk();
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (rotationEnabled == enable) return;
    rotationEnabled = enable;
    if (world) world->forgetFollowing();  // the write-back starts or stops turning the node
    // An infinite moment blocks new spin but would let the present spin go on forever.
    if (!enable) cpBodySetAngularVelocity(body, 0);
    applyMassToChipmunk();
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravityEnabled = enable;
    updateVelocityFunc();
}

void PhysicsBody::setLinearDamping(float damping) {
    linearDamping = finite(damping) && damping > 0 ? damping : 0;
    updateVelocityFunc();
}

void PhysicsBody::setAngularDamping(float damping) {
    angularDamping = finite(damping) && damping > 0 ? damping : 0;
    updateVelocityFunc();
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!(finite(velocity.x) && finite(velocity.y))) {
        KB_LOGW(kTag, "PhysicsBody::setVelocity: ignoring (%g, %g)", velocity.x, velocity.y);
        return;
    }
    // Static bodies ignore the call without a log line.
    if (!dynamic) return;
    cpBodySetVelocity(body, toCp(velocity));
}

Vec2 PhysicsBody::getVelocity() const {
    const cpVect v = chipmunk::velocity(body);
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::setAngularVelocity(float omega) {
    if (!dynamic || !rotationEnabled || !finite(omega)) return;
    cpBodySetAngularVelocity(body, omega);
}

float PhysicsBody::getAngularVelocity() const { return static_cast<float>(chipmunk::angularVelocity(body)); }

// Changes the velocity at once, so several impulses before a step add up: with mass 2, an impulse
// of (10, 0) adds 5 to the x velocity.
void PhysicsBody::applyImpulse(const Vec2& impulse) {
    if (!(finite(impulse.x) && finite(impulse.y))) {
        KB_LOGW(kTag, "PhysicsBody::applyImpulse: ignoring (%g, %g)", impulse.x, impulse.y);
        return;
    }
    if (!dynamic) return;
    // At the origin: v += impulse / m exactly, with no torque.
    cpBodySetVelocity(body, cpvadd(chipmunk::velocity(body), cpvmult(toCp(impulse), 1.0 / mass)));
}

// While the body is listed, its Chipmunk position is relative to the world's space origin, which
// is added back: (30, 40) with origin (100, 0) reads as (130, 40).
Vec2 PhysicsBody::getPosition() const {
    const cpVect p = chipmunk::position(body);
    if (world && listed) {
        Vec2 origin = world->getSpaceOrigin();  // the simulation may run in a map's space
        return {static_cast<float>(p.x + origin.x), static_cast<float>(p.y + origin.y)};
    }
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// Converts radians to degrees with the sign flipped, so a Chipmunk angle of pi/2 reads as -90.
float PhysicsBody::getRotation() const { return -radiansToDegrees(static_cast<float>(chipmunk::angle(body))); }

void PhysicsBody::setCategoryBitmask(uint32_t bitmask) {
    categoryBitmask = bitmask;
    // The new mask is stored at once, but a locked world must not have its shapes changed, so the
    // filter then waits for the refresh. The other two masks follow the same rule.
    if (listed && world && world->isLocked()) world->requestRefresh(this);
    else applyFilterToChipmunk();
}

void PhysicsBody::setCollisionBitmask(uint32_t bitmask) {
    collisionBitmask = bitmask;
    if (listed && world && world->isLocked()) world->requestRefresh(this);
    else applyFilterToChipmunk();
}

void PhysicsBody::setContactTestBitmask(uint32_t bitmask) {
    contactTestBitmask = bitmask;
    if (listed && world && world->isLocked()) world->requestRefresh(this);
    else applyFilterToChipmunk();
}

void PhysicsBody::removeFromWorld() {
    // onNodeEnter() checks this flag, so a body taken out by hand does not rejoin when its node
    // enters again.
    removedByUser = true;
    if (world) world->requestLeave(this);
}

void PhysicsBody::onNodeEnter(Node* owner) {
    node = owner;
    // Set before the early return below, so even a body that stays out is marked for syncing.
    needsSync = true;
    if (world) world->forgetFollowing();
    if (removedByUser) return;
    Scene* scene = owner->getScene();
    // Without a scene or a physics world in it, the body just stays unsimulated.
    PhysicsWorld* sceneWorld = scene ? scene->getPhysicsWorld() : nullptr;
    if (sceneWorld) sceneWorld->requestJoin(this);
}

void PhysicsBody::onNodeTransformChanged() {
    if (followsOwnNode && listed && world) world->noteNodeMoved(this);
}

void PhysicsBody::onNodeExit(Node* owner) {
    (void)owner;
    // Leaves removedByUser alone, unlike removeFromWorld(), so the body can join again on the next
    // enter.
    if (world) world->requestLeave(this);
}

// Node's physics accessors live here, with the body they attach.

PhysicsBody* Node::getPhysicsBody() const { return static_cast<PhysicsBody*>(getPhysicsAttachment()); }

void Node::setPhysicsBody(PhysicsBody* body) {
    PhysicsBody* old = getPhysicsBody();
    if (old == body) return;
    // Detaching may drop the last other reference to either body, so both are held until the swap
    // is done.
    RefPtr<PhysicsBody> keepNew(body), keepOld(old);
    // A body belongs to one node: taking it moves it.
    if (body && body->getNode() && body->getNode() != this) body->getNode()->setPhysicsBody(nullptr);
    // Has to follow the detach above, which ends by clearing the body's node.
    if (body) body->setNode(this);
    setPhysicsAttachment(body);  // the old body leaves the world, the new one joins (when running)
    if (old) old->setNode(nullptr);
}

}  // namespace kb
