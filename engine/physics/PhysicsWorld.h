#pragma once
// The physics world of one scene: a Chipmunk space, the bodies of the scene's nodes, gravity,
// stepping and contact listeners.
//
// Contact rules: a pair is reported only when each body's category is in the other's
// contact-test mask; it collides only when each category is in the other's collision mask, and
// only if the listeners' begin did not refuse it. Every reported begin is balanced by exactly one
// separate, also when a body leaves the world (then after the step, while its node is still
// alive). Nothing else is reported for a body once it has been removed, and nothing at all for a
// body taken off its node (Node::setPhysicsBody) while it touched something.
//
// Callbacks run inside step(), on the main thread. They may change masks, velocities and
// impulses, remove bodies and remove or destroy nodes: structural changes wait for the end of the
// step, and every node taking part in a reported contact is kept alive until the step is over.

#include <type_traits>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"

struct cpSpace;
struct cpArbiter;

namespace kb {

class Node;
class Scene;
class PhysicsWorld;

/// Told what a world does with Chipmunk around each step, for tools that replay a level's
/// physics on Chipmunk alone. None is set by default; then each step costs one test more.
class PhysicsWorldObserver {
public:
    virtual ~PhysicsWorldObserver() = default;
    /// Right before Chipmunk steps by `dt`: every body is placed and every join or leave of the
    /// last step is applied.
    virtual void willStep(PhysicsWorld* world, double dt) = 0;
    /// Right after Chipmunk's step, before the changes its callbacks asked for are applied.
    virtual void didStep(PhysicsWorld* world) = 0;
    /// Chipmunk found a new touching pair; `collides`: the world let it collide.
    virtual void contactBegan(bool collides) = 0;
};

class PhysicsWorld final : public Ref {
public:
    /// Gives the scene a world (replacing any) and returns it; the scene owns it. Null scene: null.
    static PhysicsWorld* createForScene(Scene* scene);
    ~PhysicsWorld() override;

    /// Points per second²; default (0, −980).
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return gravity; }
    /// Scales the time of every step; 0 pauses the world (step does nothing). Default 1.
    void setSpeed(float speed);
    float getSpeed() const { return speed; }
    /// On (the default): the world steps by the frame's dt each frame while its scene runs.
    void setAutoStep(bool autoStep);
    bool isAutoStep() const { return autoStep; }
    /// Iterations of Chipmunk's solver per step (default 10).
    void setIterations(int iterations);

    /// Simulates in the space of `node` (a scrolling map that holds the bodies), so that moving
    /// it moves no body inside the simulation and static bodies are never re-indexed for it.
    /// The node must be unrotated and unscaled in the scene (otherwise, and with null, the world
    /// simulates in scene space). Positions and contact points are still reported in scene space.
    void setSpaceNode(Node* node);
    Node* getSpaceNode() const { return spaceNode.get(); }
    /// Where the simulation's origin is in the scene, as of the last step.
    Vec2 getSpaceOrigin() const { return Vec2(static_cast<float>(origin.x), static_cast<float>(origin.y)); }

    /// Advances the world by dt × speed seconds: nodes that moved carry their bodies along, then
    /// Chipmunk steps (callbacks run), deferred changes are applied, and dynamic bodies write
    /// their positions back to their nodes. Not re-entrant: a step asked for inside a callback
    /// is ignored.
    void step(float dt);
    /// True while step() runs (callbacks are inside it).
    bool isLocked() const { return lockDepth > 0; }

    // contact listeners
    /// Registers the listener for this world, following `node` like a scene-graph listener. A
    /// listener belongs to one world; adding it again does nothing.
    void addContactListener(EventListenerPhysicsContact* listener, Node* node);
    void removeContactListener(EventListenerPhysicsContact* listener);
    size_t getContactListenerCount() const;

    // bodies
    /// The bodies taking part now (not those removed or waiting to join).
    size_t getBodyCount() const { return bodies.size(); }
    const std::vector<RefPtr<PhysicsBody>>& getAllBodies() const { return bodies; }
    /// Same as body->removeFromWorld().
    void removeBody(PhysicsBody* body);
    Scene* getScene() const { return scene; }

    cpSpace* getSpace() const { return space; }
    /// Null (the default) or an observer that outlives its time here.
    void setObserver(PhysicsWorldObserver* watcher) { observer = watcher; }

private:
    friend class PhysicsBody;
    PhysicsWorld() = default;
    bool init(Scene* scene);

    // membership, driven by bodies
    void requestJoin(PhysicsBody* body);
    void requestLeave(PhysicsBody* body);
    /// A body whose Chipmunk state (type, filter) must be refreshed; deferred while locked.
    void requestRefresh(PhysicsBody* body);
    void reconcile(PhysicsBody* body);
    void addToSpace(PhysicsBody* body);
    void removeFromSpace(PhysicsBody* body);
    void flushPending();
    void updateSpaceOrigin();
    void syncBodiesFromNodes();
    /// Returns how many node transform changes its writes made.
    uint64_t writeBackBodies();
    /// A body changed how it follows its node: the next step looks at every body again.
    void forgetFollowing() {
        syncValid = false;
        parentViewsValid = false;
        followValid = false;
    }
    /// The node of `body` moved (Node's transform hook).
    void noteNodeMoved(PhysicsBody* body);
    void retainForStep(PhysicsBody* body);
    void releaseRetained();

    // contact dispatch
    static unsigned char beginFunc(cpArbiter* arb, cpSpace* space, void* data);
    static unsigned char beginPair(cpArbiter* arb, PhysicsWorld* world);
    static unsigned char preSolveFunc(cpArbiter* arb, cpSpace* space, void* data);
    static void postSolveFunc(cpArbiter* arb, cpSpace* space, void* data);
    static void separateFunc(cpArbiter* arb, cpSpace* space, void* data);
    bool dispatch(PhysicsContact& contact, void* extra);
    bool hasPreSolveListener() const;
    void compactListeners();

    struct Pending {
        RefPtr<PhysicsBody> body;
        RefPtr<Node> node;  // kept alive until the change is applied
    };

    cpSpace* space = nullptr;
    Scene* scene = nullptr;  // the owner
    Vec2 gravity{0, -980};
    float speed = 1;
    bool autoStep = true;
    int lockDepth = 0;  // inside Chipmunk's step or a removal: structural changes wait
    bool stepping = false;
    bool destroying = false;
    int dispatching = 0;
    bool listenersDirty = false;
    uint64_t retainGeneration = 1;
    std::vector<RefPtr<PhysicsBody>> bodies;
    std::vector<Pending> pending;
    std::vector<Pending> pendingBatch;  // what the outermost flushPending is applying
    bool flushing = false;
    RefPtr<Node> spaceNode;
    bool spaceNodeUsable = false;  // in this scene, unrotated and unscaled: the origin follows it
    struct {
        double x = 0, y = 0;
    } origin;                       // the simulation's origin in scene space
    uint64_t originGeneration = 0;  // counts the origin's moves
    // Every body matched its node as of this node transform epoch (Node::getTransformEpoch).
    bool syncValid = false;
    uint64_t syncedEpoch = 0;
    bool nestedBodies = false;  // some body's node has an ancestor carrying a body
    // The bodies the sync looks at on every pass: all but the static ones straight inside the
    // space node, which queue themselves in movedStatics when their node moves. Both hold
    // listed bodies only (a removal starts them over); valid while followValid.
    bool followValid = false;
    std::vector<PhysicsBody*> followed;
    std::vector<PhysicsBody*> movedStatics;
    std::vector<PhysicsBody*> dynamicBodies;  // what the write-back looks at, in the world's order
    // The bodies' views of their parents (PhysicsBody::ParentView) hold as of this epoch.
    bool parentViewsValid = false;
    uint64_t parentViewsEpoch = 0;
    uint64_t parentViewGeneration = 0;
    std::vector<RefPtr<Node>> stepRetained;
    std::vector<RefPtr<Node>> releaseBuffer;  // what releaseRetained is letting go of
    bool releasing = false;
    std::vector<RefPtr<EventListenerPhysicsContact>> listeners;
    PhysicsWorldObserver* observer = nullptr;
};

static_assert(!std::is_copy_constructible_v<PhysicsWorld>);

/// A new autoreleased scene with a physics world.
Scene* createSceneWithPhysics();

}  // namespace kb
