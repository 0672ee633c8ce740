#include "physics/PhysicsWorld.h"

#include <chipmunk.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <typeinfo>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "events/EventListener.h"
#include "physics/ChipmunkFields.h"
#include "physics/PhysicsShape.h"

namespace kb {

namespace {

const char* const kTag = "physics";

// What the world decided about a pair at begin, kept in the arbiter's user data.
constexpr uintptr_t kPairReported = 1;  // begin was reported: separate must follow
constexpr uintptr_t kPairIgnored = 2;   // a listener refused the pair in begin

uintptr_t pairFlags(const cpArbiter* arb) { return reinterpret_cast<uintptr_t>(chipmunk::userData(arb)); }
void setPairFlags(cpArbiter* arb, uintptr_t flags) { cpArbiterSetUserData(arb, reinterpret_cast<void*>(flags)); }

// Both directions must agree. Categories 1 and 2 with collision masks 2 and 1 collide; if either
// mask becomes 0, neither body stops the other.
bool collides(const PhysicsBody* a, const PhysicsBody* b) {
    return (a->getCategoryBitmask() & b->getCollisionBitmask()) && (b->getCategoryBitmask() & a->getCollisionBitmask());
}

// Independent of collides: a pair may be reported and still pass through each other, or collide
// without any listener hearing of it.
bool reports(const PhysicsBody* a, const PhysicsBody* b) {
    return (a->getCategoryBitmask() & b->getContactTestBitmask()) &&
           (b->getCategoryBitmask() & a->getContactTestBitmask());
}

// The accessors do not check for null: each shape in the space must carry its PhysicsShape as user
// data, and that shape must still have its body.
struct PairShapes {
    PhysicsShape* a;
    PhysicsShape* b;
    PhysicsBody* bodyA() const { return a->getBody(); }
    PhysicsBody* bodyB() const { return b->getBody(); }
};

/// The topmost ancestor (the scene, when the node is in one): getScene without its cast.
const Node* rootOf(const Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

PairShapes shapesOf(const cpArbiter* arb) {
    return {static_cast<PhysicsShape*>(chipmunk::userData(chipmunk::shapeA(arb))),
            static_cast<PhysicsShape*>(chipmunk::userData(chipmunk::shapeB(arb)))};
}

}  // namespace

// creation --------------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::createForScene(Scene* scene) {
    if (!scene) {
        KB_LOGE(kTag, "PhysicsWorld::createForScene: no scene");
        return nullptr;
    }
    auto* world = new (std::nothrow) PhysicsWorld();
    // init can fail only at creating the space, before anything is scheduled, so deleting a
    // half-made world is enough; the destructor accepts a null _space.
    if (!world || !world->init(scene)) {
        delete world;
        return nullptr;
    }
    // This must come before the release, which would otherwise drop the only reference. The
    // returned pointer is borrowed from the scene.
    scene->setPhysicsWorldObject(world);  // the scene's reference
    world->release();                     // drop ours
    return world;
}

bool PhysicsWorld::init(Scene* owner) {
    scene = owner;
    space = cpSpaceNew();
    if (!space) return false;
    cpSpaceSetGravity(space, cpv(gravity.x, gravity.y));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = beginFunc;
    handler->preSolveFunc = preSolveFunc;
    handler->postSolveFunc = postSolveFunc;
    handler->separateFunc = separateFunc;
    handler->userData = this;
    // Room for a level's worth of bodies and of the changes and contacts of a busy step, taken
    // now rather than the first time play needs it. Bodies and shapes of streamed objects come
    // from the object pool: some memory for them waits there from the start, so the first
    // objects of a level do not take it from the heap either.
    bodies.reserve(256);
    followed.reserve(256);
    dynamicBodies.reserve(256);
    movedStatics.reserve(256);
    pending.reserve(64);
    pendingBatch.reserve(64);
    stepRetained.reserve(64);
    releaseBuffer.reserve(64);
    Ref::reserveBlocks(sizeof(PhysicsBody), 32);
    Ref::reserveBlocks(sizeof(PhysicsShape), 32);
    setAutoStep(true);
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    destroying = true;  // no callbacks from here on
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    for (auto& l : listeners) {
        l->detach();
        l->world = nullptr;
    }
    listeners.clear();
    while (!bodies.empty()) removeFromSpace(bodies.back().get());
    for (auto* list : {&pending, &pendingBatch})
        for (auto& p : *list)
            if (p.body->world == this) p.body->world = nullptr;
    pending.clear();
    pendingBatch.clear();
    stepRetained.clear();
    releaseBuffer.clear();
    spaceNode = nullptr;
    if (space) cpSpaceFree(space);
}

Scene* createSceneWithPhysics() {
    Scene* scene = Scene::create();
    if (scene && !PhysicsWorld::createForScene(scene)) return nullptr;
    return scene;
}

// Asked every frame by the game's frame step and its objects: PhysicsWorld is final, so comparing
// the exact type answers what a dynamic_cast would, without its walk of the class hierarchy.
PhysicsWorld* Scene::getPhysicsWorld() const {
    Ref* world = getPhysicsWorldObject();
    return world && typeid(*world) == typeid(PhysicsWorld) ? static_cast<PhysicsWorld*>(world) : nullptr;
}

// settings --------------------------------------------------------------------------------

void PhysicsWorld::setGravity(const Vec2& force) {
    if (!(std::isfinite(force.x) && std::isfinite(force.y))) {
        KB_LOGW(kTag, "PhysicsWorld::setGravity: ignoring (%g, %g)", force.x, force.y);
        return;
    }
    gravity = force;
    cpSpaceSetGravity(space, cpv(force.x, force.y));
}

void PhysicsWorld::setSpeed(float rate) {
    if (!(rate >= 0 && std::isfinite(rate))) {
        KB_LOGW(kTag, "PhysicsWorld::setSpeed: ignoring %g (0 pauses, 1 is normal)", rate);
        return;
    }
    speed = rate;
}

void PhysicsWorld::setAutoStep(bool on) {
    autoStep = on;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (on) {
        // Right after the actions, before game updates, so nodes see this frame's positions.
        scheduler->scheduleUpdate(this, Scheduler::kPrioritySystem + 1, false, [this](float dt) {
            if (scene && scene->isRunning()) step(dt);
        });
    } else {
        scheduler->unscheduleUpdate(this);
    }
}

void PhysicsWorld::setSpaceNode(Node* node) {
    if (spaceNode.get() == node) return;
    spaceNode = node;
    // Every body is placed again in the new space (static ones re-indexed once).
    for (auto& body : bodies) body->needsSync = true;
    forgetFollowing();
}

void PhysicsWorld::setIterations(int iterations) {
    if (iterations < 1) {
        KB_LOGW(kTag, "PhysicsWorld::setIterations: ignoring %d", iterations);
        return;
    }
    cpSpaceSetIterations(space, iterations);
}

// stepping --------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
    if (stepping || lockDepth > 0) {
        KB_LOGW(kTag, "PhysicsWorld::step: called from inside a step; ignored");
        return;
    }
    double scaled = static_cast<double>(dt) * speed;
    if (!(scaled > 0) || !std::isfinite(scaled)) return;
    RefPtr<PhysicsWorld> keepAlive(this);  // a callback may replace the scene's world
    stepping = true;
    // While no node anywhere has moved since the last pass, every body still matches its node.
    if (!syncValid || syncedEpoch != Node::getTransformEpoch()) {
        updateSpaceOrigin();
        syncBodiesFromNodes();
    }
    syncValid = true;
    syncedEpoch = Node::getTransformEpoch();
    if (observer) observer->willStep(this, scaled);
    ++lockDepth;
    cpSpaceStep(space, scaled);
    --lockDepth;
    if (observer) observer->didStep(this);
    flushPending();
    // The write-back moves nodes; when those moves are all that happened since the pass (no
    // callback moved or re-parented a node) and no body rides on another's node, every body
    // still matches its node afterwards.
    const uint64_t beforeWrite = Node::getTransformEpoch();
    const bool quiet = beforeWrite == syncedEpoch && !nestedBodies;
    const uint64_t written = writeBackBodies();
    syncValid = quiet && Node::getTransformEpoch() == beforeWrite + written;
    syncedEpoch = Node::getTransformEpoch();
    parentViewsValid = syncValid;
    parentViewsEpoch = syncedEpoch;
    stepping = false;
    releaseRetained();
}

namespace {

// Bodies of one parent come in runs (a map's objects): the parent's transform into the
// simulation's space and the sum of its ancestry's versions are computed once per run. Valid for
// one pass, while no node moves.
struct ParentCache {
    const Node* spaceNode = nullptr;  // null: the simulation is in scene space
    AffineTransform sceneToSpace;     // for parents outside the space node
    uint64_t originGeneration = 0;
    const Node* parent = nullptr;
    bool valid = false;
    AffineTransform toSpace;
    // Static bodies follow the versions up to the space node: scrolling it does not touch them.
    // Dynamic bodies follow every ancestor, as they always have: a scroll sets them again from
    // their nodes (which rounds them to the nodes' precision; level replays depend on that).
    uint64_t staticVersion = 0;
    uint64_t version = 0;
    bool bodyAbove = false;  // an ancestor carries a physics body: writing it back moves this one
    uint64_t versionFor(const PhysicsBody* body) const { return body->isDynamic() ? version : staticVersion; }

    void use(const Node* p) {
        if (valid && p == parent) return;
        parent = p;
        valid = true;
        // Inside the space node: the transform up to it, exact wherever the node is. Outside it:
        // through the scene.
        AffineTransform t = AffineTransform::identity();
        uint64_t below = 0;
        const Node* n = p;
        bool attached = false;
        for (; n && n != spaceNode; n = n->getParent()) {
            t = t.concat(n->getNodeToParentTransform());
            below += n->getTransformVersion();
            attached = attached || n->getPhysicsAttachment();
        }
        uint64_t above = 0;
        for (const Node* m = n; m; m = m->getParent()) {
            above += m->getTransformVersion();
            attached = attached || m->getPhysicsAttachment();
        }
        bodyAbove = attached;
        if (spaceNode && !n) {
            t = t.concat(sceneToSpace);
            below += originGeneration;  // moving the space node moves these bodies
        }
        toSpace = t;
        staticVersion = below;
        version = below + above;
    }
};

}  // namespace

void PhysicsWorld::updateSpaceOrigin() {
    double x = 0, y = 0;
    bool usable = false;
    if (Node* node = spaceNode.get(); node && rootOf(node) == scene) {
        AffineTransform t = node->getNodeToWorldTransform();
        usable = t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1;
        if (usable) x = t.tx, y = t.ty;
    }
    if (usable != spaceNodeUsable) {
        if (!usable && spaceNode)
            KB_LOGW(
                kTag,
                "PhysicsWorld: the space node is not in the scene unrotated and unscaled; simulating in scene space");
        spaceNodeUsable = usable;
        for (auto& body : bodies) body->needsSync = true;
        followValid = false;
    }
    if (x != origin.x || y != origin.y) {
        origin.x = x;
        origin.y = y;
        ++originGeneration;  // bodies outside the space node move in the simulation
    }
}

void PhysicsWorld::syncBodiesFromNodes() {
    ParentCache cache;
    if (spaceNodeUsable) {
        cache.spaceNode = spaceNode.get();
        cache.sceneToSpace = AffineTransform::translation(static_cast<float>(-origin.x), static_cast<float>(-origin.y));
        cache.originGeneration = originGeneration;
    }
    auto follow = [this, &cache](PhysicsBody* body) {
        Node* node = body->node;
        if (!node) return;  // taken off its node inside a step: it leaves when the step ends
        cache.use(node->getParent());
        uint64_t version = cache.versionFor(body) + node->getTransformVersion();
        if (!body->needsSync && version == body->syncedVersion) return;
        AffineTransform t = node->getNodeToParentTransform().concat(cache.toSpace);
        Vec2 p = t.apply(node->getAnchorPointInPoints());
        cpBody* cp = body->body;
        // Most nodes are unrotated; skip the trigonometry (Chipmunk redoes its own on every set).
        double angle = (t.b == 0 && t.a > 0) ? 0.0 : -degreesToRadians(t.getRotationDegrees());
        const cpVect was = chipmunk::position(cp);
        const bool turned = chipmunk::angle(cp) != angle;
        if (was.x != p.x || was.y != p.y || turned || body->needsSync) {
            cpBodySetPosition(cp, cpv(p.x, p.y));
            if (turned) cpBodySetAngle(cp, angle);
            // Static shapes are indexed where they were; moving them needs a re-index.
            if (!body->dynamic) cpSpaceReindexShapesForBody(space, cp);
        }
        body->syncedVersion = version;
        body->needsSync = false;
    };
    if (!followValid) {
        // Every body, sorting out the static ones straight inside the space node: those follow
        // only their own node, which tells them when it moves (a level's rocks and platforms
        // need no look at all while the map scrolls).
        nestedBodies = false;
        followed.clear();
        dynamicBodies.clear();
        for (PhysicsBody* body : movedStatics) body->moveQueued = false;
        movedStatics.clear();
        for (size_t i = 0; i < bodies.size(); ++i) {
            PhysicsBody* body = bodies[i].get();
            Node* node = body->node;
            if (!node) continue;
            cache.use(node->getParent());
            nestedBodies = nestedBodies || cache.bodyAbove;
            body->followsOwnNode = !body->dynamic && spaceNodeUsable && node->getParent() == spaceNode.get();
            if (!body->followsOwnNode) followed.push_back(body);
            if (body->dynamic) dynamicBodies.push_back(body);
            follow(body);
        }
        followValid = true;
        return;
    }
    // The followed bodies and the static ones whose node moved, in the world's order.
    std::sort(movedStatics.begin(), movedStatics.end(),
              [](const PhysicsBody* a, const PhysicsBody* b) { return a->worldIndex < b->worldIndex; });
    size_t m = 0;
    for (PhysicsBody* body : followed) {
        for (; m < movedStatics.size() && movedStatics[m]->worldIndex < body->worldIndex; ++m) follow(movedStatics[m]);
        follow(body);
    }
    for (; m < movedStatics.size(); ++m) follow(movedStatics[m]);
    for (PhysicsBody* body : movedStatics) body->moveQueued = false;
    movedStatics.clear();
}

void PhysicsWorld::noteNodeMoved(PhysicsBody* body) {
    if (!body->followsOwnNode || body->moveQueued || !followValid) return;
    body->moveQueued = true;
    movedStatics.push_back(body);
}

uint64_t PhysicsWorld::writeBackBodies() {
    // Each body keeps its view of its parent from the pass that worked it out; while nothing but
    // the write-backs themselves has moved since, the views still hold.
    const bool reuse = parentViewsValid && parentViewsEpoch == Node::getTransformEpoch();
    if (!reuse) ++parentViewGeneration;
    uint64_t moves = 0;
    ParentCache cache;
    if (spaceNodeUsable) {
        cache.spaceNode = spaceNode.get();
        cache.sceneToSpace = AffineTransform::translation(static_cast<float>(-origin.x), static_cast<float>(-origin.y));
        cache.originGeneration = originGeneration;
    }
    AffineTransform toParent;
    // The dynamic bodies, listed by the last sync while the world's lists hold (a level's rocks
    // and platforms are not looked at); every body otherwise.
    const bool listed = followValid;
    const size_t count = listed ? dynamicBodies.size() : bodies.size();
    for (size_t i = 0; i < count; ++i) {
        PhysicsBody* body = listed ? dynamicBodies[i] : bodies[i].get();
        Node* node = body->node;
        if (!node || !body->dynamic) continue;
        Node* parent = node->getParent();
        PhysicsBody::ParentView& view = body->parentView;
        if (view.generation != parentViewGeneration || view.parent != parent) {
            bool fresh = !(cache.valid && cache.parent == parent);
            cache.use(parent);
            if (fresh) toParent = cache.toSpace.inverse();
            view.parent = parent;
            view.toSpace = cache.toSpace;
            view.toParent = toParent;
            view.version = cache.versionFor(body);
            view.haveDegrees = false;
            view.haveWritten = false;
            view.generation = parentViewGeneration;
        }
        const cpVect p = chipmunk::position(body->body);
        const double angle = chipmunk::angle(body->body);
        // Chipmunk left it where this view last wrote it from (a resting or sleeping body): the
        // node still holds what that write made of it.
        if (view.haveWritten && view.writtenX == p.x && view.writtenY == p.y && view.writtenAngle == angle) continue;
        Vec2 local = view.toParent.apply(Vec2(static_cast<float>(p.x), static_cast<float>(p.y)));
        if (node->isIgnoreAnchorPointForPosition()) local -= node->getAnchorPointInPoints();
        const uint32_t was = node->getTransformVersion();
        node->setPosition(local);
        if (body->rotationEnabled) {
            float degrees = -radiansToDegrees(static_cast<float>(angle));
            // The parent's rotation in the simulation's space.
            if (parent && !view.haveDegrees) view.degrees = view.toSpace.getRotationDegrees(), view.haveDegrees = true;
            node->setRotation(degrees - (parent ? view.degrees : 0.0f));
        }
        // Our own write is not a move of the node. (Had it moved the parent too, the parent's
        // versions changed and the next sync catches it.)
        body->syncedVersion = view.version + node->getTransformVersion();
        moves += static_cast<uint32_t>(node->getTransformVersion() - was);
        view.haveWritten = true;
        view.writtenX = p.x;
        view.writtenY = p.y;
        view.writtenAngle = angle;
    }
    return moves;
}

void PhysicsWorld::retainForStep(PhysicsBody* body) {
    if (lockDepth == 0 || body->retainStamp == retainGeneration || !body->node) return;
    body->retainStamp = retainGeneration;
    stepRetained.emplace_back(body->node);
}

void PhysicsWorld::releaseRetained() {
    ++retainGeneration;
    // Releasing may destroy nodes, whose bodies then leave (and may retain more in separate):
    // the outermost call releases until nothing is left. Both vectors keep their storage.
    if (releasing) return;
    releasing = true;
    while (!stepRetained.empty()) {
        releaseBuffer.swap(stepRetained);
        releaseBuffer.clear();
    }
    releasing = false;
}

// membership ------------------------------------------------------------------------------

void PhysicsWorld::requestJoin(PhysicsBody* body) {
    if (destroying) return;
    if (body->world && body->world != this) body->world->requestLeave(body);
    if (body->world && body->world != this) return;  // still leaving a locked world; it joins on re-entry
    body->world = this;
    body->wanted = true;
    body->needsSync = true;
    forgetFollowing();
    if (lockDepth > 0) pending.push_back({body, body->node});
    else reconcile(body);
}

void PhysicsWorld::requestLeave(PhysicsBody* body) {
    if (body->world != this) return;
    body->wanted = false;
    if (lockDepth > 0) pending.push_back({body, body->node});
    else reconcile(body);
}

void PhysicsWorld::requestRefresh(PhysicsBody* body) {
    if (body->world != this) return;
    if (lockDepth > 0) pending.push_back({body, body->node});
    else reconcile(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body) body->removeFromWorld();
}

void PhysicsWorld::reconcile(PhysicsBody* body) {
    RefPtr<PhysicsBody> keep(body);
    if (body->world != this) return;
    if (body->wanted && !body->listed) {
        if (!body->node) {  // detached while waiting to join
            body->world = nullptr;
            body->wanted = false;
            return;
        }
        addToSpace(body);
    } else if (!body->wanted && body->listed) {
        removeFromSpace(body);
    } else if (body->listed) {
        cpBodyType wanted = body->dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
        if (cpBodyGetType(body->body) != wanted) {
            cpBodySetType(body->body, wanted);
            body->applyMassToChipmunk();
        }
        body->applyFilterToChipmunk();
    }
    if (!body->wanted && !body->listed) body->world = nullptr;
}

void PhysicsWorld::addToSpace(PhysicsBody* body) {
    cpBody* cp = body->body;
    cpBodyType wanted = body->dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
    if (cpBodyGetType(cp) != wanted) cpBodySetType(cp, wanted);
    body->applyMassToChipmunk();
    body->applyFilterToChipmunk();
    // Place it before its shapes are indexed.
    Node* node = body->node;
    ParentCache cache;
    if (spaceNodeUsable) {
        cache.spaceNode = spaceNode.get();
        cache.sceneToSpace = AffineTransform::translation(static_cast<float>(-origin.x), static_cast<float>(-origin.y));
        cache.originGeneration = originGeneration;
    }
    cache.use(node->getParent());
    nestedBodies = nestedBodies || cache.bodyAbove;
    AffineTransform t = node->getNodeToParentTransform().concat(cache.toSpace);
    Vec2 p = t.apply(node->getAnchorPointInPoints());
    cpBodySetPosition(cp, cpv(p.x, p.y));
    cpBodySetAngle(cp, -degreesToRadians(t.getRotationDegrees()));
    body->syncedVersion = cache.versionFor(body) + node->getTransformVersion();
    body->needsSync = false;
    cpSpaceAddBody(space, cp);
    for (auto& s : body->shapes) cpSpaceAddShape(space, s->getCpShape());
    body->worldIndex = bodies.size();
    body->listed = true;
    bodies.emplace_back(body);
}

void PhysicsWorld::removeFromSpace(PhysicsBody* body) {
    RefPtr<PhysicsBody> keep(body);
    // Removing shapes calls separate for their touching pairs (unless the world is going), with
    // Chipmunk's space locked: whatever those listeners change waits, as inside a step.
    ++lockDepth;
    for (auto& s : body->shapes) cpSpaceRemoveShape(space, s->getCpShape());
    cpSpaceRemoveBody(space, body->body);
    --lockDepth;
    body->listed = false;
    forgetFollowing();  // the lists of followed bodies held it
    if (body->moveQueued) {
        std::erase(movedStatics, body);
        body->moveQueued = false;
    }
    size_t i = body->worldIndex;
    if (i < bodies.size() && bodies[i].get() == body) {
        if (i + 1 != bodies.size()) {
            bodies[i] = std::move(bodies.back());
            bodies[i]->worldIndex = i;
        }
        bodies.pop_back();
    }
    if (destroying || !body->wanted) {
        body->world = nullptr;
        body->wanted = false;
    }
    if (lockDepth == 0 && !stepping && !destroying) {
        flushPending();
        releaseRetained();
    }
}

void PhysicsWorld::flushPending() {
    // Applying a change may call separate, whose listeners may ask for more: loop until quiet.
    // The outermost flush works through a batch the world keeps, so neither vector gives its
    // storage away; a flush inside it (a removal applied while applying) takes a batch of its own.
    if (flushing) {
        while (!pending.empty()) {
            std::vector<Pending> batch;
            batch.swap(pending);
            for (auto& p : batch) reconcile(p.body.get());
        }
        return;
    }
    flushing = true;
    while (!pending.empty()) {
        pendingBatch.swap(pending);
        for (auto& p : pendingBatch) reconcile(p.body.get());
        pendingBatch.clear();
    }
    flushing = false;
}

// contact listeners -----------------------------------------------------------------------

void PhysicsWorld::addContactListener(EventListenerPhysicsContact* listener, Node* node) {
    if (!listener || !node) {
        KB_LOGE(kTag, "PhysicsWorld::addContactListener: needs a listener and a node");
        return;
    }
    if (listener->world == this && listener->getAssociatedNode() == node) return;
    if (listener->world) listener->world->removeContactListener(listener);
    if (!listener->attach(node)) {
        KB_LOGE(kTag, "PhysicsWorld::addContactListener: could not follow the node");
        return;
    }
    listener->world = this;
    listeners.emplace_back(listener);
}

void PhysicsWorld::removeContactListener(EventListenerPhysicsContact* listener) {
    if (!listener || listener->world != this) return;
    RefPtr<EventListenerPhysicsContact> keep(listener);
    listener->detach();
    listener->world = nullptr;
    listenersDirty = true;
    if (dispatching == 0) compactListeners();
}

bool PhysicsWorld::hasPreSolveListener() const {
    for (const auto& l : listeners)
        if (l->onContactPreSolve) return true;
    return false;
}

size_t PhysicsWorld::getContactListenerCount() const {
    return static_cast<size_t>(std::count_if(listeners.begin(), listeners.end(), [this](const auto& l) {
        return l->world == this && l->getAssociatedNode();
    }));
}

void PhysicsWorld::compactListeners() {
    listenersDirty = false;
    std::erase_if(listeners, [this](const RefPtr<EventListenerPhysicsContact>& l) {
        bool gone = l->world != this || !l->getAssociatedNode();
        if (gone && l->world == this) l->world = nullptr;
        return gone;
    });
}

// Here, beside its only caller, which asks it for every listener of every contact.
bool EventListenerPhysicsContact::isUsable() const {
    return enabled && tracker && tracker->isRegistered() && !tracker->isPaused() && tracker->getAssociatedNode();
}

bool PhysicsWorld::dispatch(PhysicsContact& contact, void* extra) {
    // Nodes are required: a body taken off its node reports nothing.
    if (!contact.getShapeA()->getBody()->getNode() || !contact.getShapeB()->getBody()->getNode()) return true;
    bool result = true;
    ++dispatching;
    // Listeners added during the dispatch wait for the next contact. The list keeps every
    // listener it holds until the outermost dispatch is over (it is compacted only then).
    for (size_t i = 0, n = listeners.size(); i < n && i < listeners.size(); ++i) {
        EventListenerPhysicsContact* l = listeners[i].get();
        if (l->world != this || !l->isUsable()) {
            listenersDirty = true;
            continue;
        }
        switch (contact.getEventCode()) {
            case PhysicsContact::EventCode::BEGIN:
                if (l->onContactBegin) result = l->onContactBegin(contact) && result;
                break;
            case PhysicsContact::EventCode::PRESOLVE:
                if (l->onContactPreSolve)
                    result = l->onContactPreSolve(contact, *static_cast<PhysicsContactPreSolve*>(extra)) && result;
                break;
            case PhysicsContact::EventCode::POSTSOLVE:
                if (l->onContactPostSolve)
                    l->onContactPostSolve(contact, *static_cast<PhysicsContactPostSolve*>(extra));
                break;
            case PhysicsContact::EventCode::SEPARATE:
                if (l->onContactSeparate) l->onContactSeparate(contact);
                break;
            case PhysicsContact::EventCode::NONE: break;
        }
    }
    --dispatching;
    if (dispatching == 0 && listenersDirty) compactListeners();
    return result;
}

// Chipmunk's collision handler ------------------------------------------------------------

cpBool PhysicsWorld::beginFunc(cpArbiter* arb, cpSpace*, void* data) {
    auto* world = static_cast<PhysicsWorld*>(data);
    const cpBool result = beginPair(arb, world);
    if (world->observer) world->observer->contactBegan(result);
    return result;
}

cpBool PhysicsWorld::beginPair(cpArbiter* arb, PhysicsWorld* world) {
    PairShapes pair = shapesOf(arb);
    PhysicsBody* a = pair.bodyA();
    PhysicsBody* b = pair.bodyB();
    setPairFlags(arb, 0);
    if (!a->wanted || !b->wanted) return cpFalse;
    if (reports(a, b)) {
        setPairFlags(arb, kPairReported);
        world->retainForStep(a);
        world->retainForStep(b);
        PhysicsContact contact(PhysicsContact::EventCode::BEGIN, pair.a, pair.b, arb, world);
        if (!world->dispatch(contact, nullptr)) {
            setPairFlags(arb, kPairReported | kPairIgnored);
            return cpFalse;
        }
        if (!a->wanted || !b->wanted) return cpFalse;
    }
    // Masks are read again: begin may have changed them.
    return collides(a, b) ? cpTrue : cpFalse;
}

cpBool PhysicsWorld::preSolveFunc(cpArbiter* arb, cpSpace*, void* data) {
    auto* world = static_cast<PhysicsWorld*>(data);
    PairShapes pair = shapesOf(arb);
    PhysicsBody* a = pair.bodyA();
    PhysicsBody* b = pair.bodyB();
    if (!a->wanted || !b->wanted) return cpFalse;
    // Every step of every touching pair comes here: with nobody listening, nothing is reported.
    if ((pairFlags(arb) & kPairReported) && reports(a, b) && world->hasPreSolveListener()) {
        world->retainForStep(a);
        world->retainForStep(b);
        PhysicsContact contact(PhysicsContact::EventCode::PRESOLVE, pair.a, pair.b, arb, world);
        PhysicsContactPreSolve solve(arb);
        if (!world->dispatch(contact, &solve)) return cpFalse;
        if (!a->wanted || !b->wanted) return cpFalse;
    }
    return collides(a, b) ? cpTrue : cpFalse;
}

void PhysicsWorld::postSolveFunc(cpArbiter* arb, cpSpace*, void* data) {
    auto* world = static_cast<PhysicsWorld*>(data);
    PairShapes pair = shapesOf(arb);
    PhysicsBody* a = pair.bodyA();
    PhysicsBody* b = pair.bodyB();
    if (!a->wanted || !b->wanted || !(pairFlags(arb) & kPairReported) || !reports(a, b)) return;
    world->retainForStep(a);
    world->retainForStep(b);
    PhysicsContact contact(PhysicsContact::EventCode::POSTSOLVE, pair.a, pair.b, arb, world);
    PhysicsContactPostSolve solve(arb);
    world->dispatch(contact, &solve);
}

void PhysicsWorld::separateFunc(cpArbiter* arb, cpSpace*, void* data) {
    auto* world = static_cast<PhysicsWorld*>(data);
    if (world->destroying || !(pairFlags(arb) & kPairReported)) return;
    setPairFlags(arb, 0);  // exactly one separate per reported begin
    PairShapes pair = shapesOf(arb);
    world->retainForStep(pair.bodyA());
    world->retainForStep(pair.bodyB());
    PhysicsContact contact(PhysicsContact::EventCode::SEPARATE, pair.a, pair.b, arb, world);
    world->dispatch(contact, nullptr);
}

}  // namespace kb
