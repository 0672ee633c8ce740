#pragma once
// What contact listeners are told while the world steps, and the listener itself.
//
// The contact objects are transient: they live for one callback. Do not keep pointers to them.

#include <functional>
#include <type_traits>

#include "core/Math.h"
#include "core/Ref.h"

struct cpArbiter;

namespace kb {

class EventListenerCustom;
class Node;
class PhysicsShape;
class PhysicsWorld;

class PhysicsContact {
public:
    enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };
    static constexpr int MAX_POINTS = 2;

    PhysicsContact(EventCode eventCode, PhysicsShape* a, PhysicsShape* b, cpArbiter* contactArbiter,
                   PhysicsWorld* ownerWorld)
        : code(eventCode), shapeA(a), shapeB(b), arbiter(contactArbiter), world(ownerWorld) {}
    PhysicsContact(const PhysicsContact&) = delete;
    PhysicsContact& operator=(const PhysicsContact&) = delete;

    EventCode getEventCode() const { return code; }
    PhysicsShape* getShapeA() const { return shapeA; }
    PhysicsShape* getShapeB() const { return shapeB; }
    PhysicsWorld* getWorld() const { return world; }
    /// Unit normal pointing from shape A towards shape B; zero on separate.
    Vec2 getNormal() const;
    /// Touching points (0 on separate, else 1 or 2), world space, points.
    int getPointCount() const;
    /// Point i (0 ≤ i < getPointCount()), halfway between the two surfaces.
    Vec2 getPoint(int i) const;

private:
    EventCode code;
    PhysicsShape* shapeA;
    PhysicsShape* shapeB;
    cpArbiter* arbiter;
    PhysicsWorld* world;
};

/// Pre-solve only: adjusts how the solver treats the pair in this step.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(cpArbiter* contactArbiter) : arbiter(contactArbiter) {}
    PhysicsContactPreSolve(const PhysicsContactPreSolve&) = delete;
    PhysicsContactPreSolve& operator=(const PhysicsContactPreSolve&) = delete;
    float getRestitution() const;
    void setRestitution(float restitution);
    float getFriction() const;
    void setFriction(float friction);
    /// Surface velocity of the pair (a conveyor belt), points per second.
    void setSurfaceVelocity(const Vec2& velocity);

private:
    cpArbiter* arbiter;
};

/// Post-solve only: what the solver did.
class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(cpArbiter* contactArbiter) : arbiter(contactArbiter) {}
    PhysicsContactPostSolve(const PhysicsContactPostSolve&) = delete;
    PhysicsContactPostSolve& operator=(const PhysicsContactPostSolve&) = delete;
    float getRestitution() const;
    float getFriction() const;
    /// The impulse the solver applied this step (mass × points per second).
    Vec2 getTotalImpulse() const;

private:
    cpArbiter* arbiter;
};

/// Receives the world's contacts. Registered with PhysicsWorld::addContactListener(listener, node);
/// like a scene-graph event listener it is silent while its node is paused or off stage, and it
/// is dropped when the node is cleaned up or destroyed.
class EventListenerPhysicsContact : public Ref {
public:
    static EventListenerPhysicsContact* create();
    ~EventListenerPhysicsContact() override;

    /// True lets the pair collide (if their collision masks allow it); false ignores the pair
    /// until it separates (no pre/post-solve; separate still comes).
    std::function<bool(PhysicsContact&)> onContactBegin;
    /// False ignores the pair for this step only.
    std::function<bool(PhysicsContact&, PhysicsContactPreSolve&)> onContactPreSolve;
    std::function<void(PhysicsContact&, const PhysicsContactPostSolve&)> onContactPostSolve;
    std::function<void(PhysicsContact&)> onContactSeparate;

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    /// The node it follows, or null once that node has been cleaned up or destroyed.
    Node* getAssociatedNode() const;

private:
    friend class PhysicsWorld;
    EventListenerPhysicsContact() = default;
    /// Registered with the event dispatcher for the node: the dispatcher tracks the node's pause,
    /// stage and clean-up for us, exactly as for any scene-graph listener.
    bool attach(Node* node);
    void detach();
    /// May be called now: attached, node alive, not paused, enabled.
    bool isUsable() const;

    RefPtr<EventListenerCustom> tracker;
    PhysicsWorld* world = nullptr;
    bool enabled = true;
};

}  // namespace kb
