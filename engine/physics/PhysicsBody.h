#pragma once
// A rigid body attached to a node. It lives in the physics world of the node's scene while the
// node is on stage; positions are in the scene's (world) space, in points, angles in radians
// counter-clockwise inside Chipmunk and degrees clockwise on nodes.
//
// Ownership: the node keeps its body alive (Node::setPhysicsBody); the world keeps the bodies it
// simulates alive as well, so a body is never freed while Chipmunk still knows it. Changes that
// touch the world's structure (joining, leaving, static/dynamic, masks) made during a step are
// applied when the step ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Math.h"
#include "core/Node.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsShape.h"

struct cpBody;

namespace kb {

class PhysicsWorld;

/// The shapes of one body, in the order they were added. The first few live inside the list, so
/// a box or an edge box never touches the heap for it; beyond those everything moves into a vector.
class PhysicsShapeList {
public:
    using Item = std::unique_ptr<PhysicsShape>;
    static constexpr size_t kInline = 4;

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    const Item* begin() const { return spilled ? heap.data() : inlineItems.data(); }
    const Item* end() const { return begin() + count; }
    const Item& operator[](size_t i) const { return begin()[i]; }
    const Item& front() const { return begin()[0]; }

    void push_back(Item shape) {
        if (!spilled && count < kInline) {
            inlineItems[count++] = std::move(shape);
            return;
        }
        if (!spilled) {
            heap.reserve(kInline * 2);
            for (size_t i = 0; i < count; ++i) heap.push_back(std::move(inlineItems[i]));
            spilled = true;
        }
        heap.push_back(std::move(shape));
        ++count;
    }
    void clear() {
        for (auto& s : inlineItems) s.reset();
        heap.clear();
        count = 0;
        spilled = false;
    }

private:
    std::array<Item, kInline> inlineItems;
    std::vector<Item> heap;
    size_t count = 0;
    bool spilled = false;
};

class PhysicsBody : public NodeAttachment {
public:
    /// Defaults of the three masks: every category, colliding with everything, reporting nothing.
    static constexpr uint32_t DEFAULT_CATEGORY_BITMASK = 0xFFFFFFFFu;
    static constexpr uint32_t DEFAULT_COLLISION_BITMASK = 0xFFFFFFFFu;
    static constexpr uint32_t DEFAULT_CONTACT_TEST_BITMASK = 0;

    // factories (autoreleased; null on bad input, with one log line)
    /// A dynamic body without shapes.
    static PhysicsBody* create();
    /// A dynamic box of `size` points centred on the node's anchor plus `offset`.
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    /// A static hollow rectangle of four edges `border` points wide, centred on the anchor plus `offset`.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1, const Vec2& offset = Vec2::ZERO);
    /// A static open polyline through `count` (≥ 2) points relative to the anchor. Neighbouring
    /// segments know each other, so boxes slide over the joints without catching.
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1);
    /// A static single edge from a to b (relative to the anchor).
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1);

    bool init();
    ~PhysicsBody() override;

    // shapes
    /// Adds a box; the mass grows by density × area unless it was set explicitly.
    PhysicsShape* addBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset);
    PhysicsShape* addEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border);
    const PhysicsShapeList& getShapes() const { return shapes; }
    PhysicsShape* getFirstShape() const { return shapes.empty() ? nullptr : shapes.front().get(); }

    // kind and mass
    /// Static bodies never move by themselves; they follow their node. Box bodies start dynamic,
    /// edge bodies static.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic; }
    /// Mass in mass units (> 0). With mass 1 an impulse (a, b) changes the velocity by (a, b).
    void setMass(float mass);
    float getMass() const { return mass; }
    /// Moment of inertia; infinite while rotation is disabled.
    float getMoment() const;
    /// A body without rotation keeps its angle whatever hits it (its node's rotation is not written).
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotationEnabled; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravityEnabled; }
    /// Per second: v ← v / (1 + dt × damping). 0 (the default) keeps the velocity.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return angularDamping; }

    // motion (points per second; callable from contact callbacks)
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Radians per second, counter-clockwise.
    void setAngularVelocity(float omega);
    float getAngularVelocity() const;
    /// Adds impulse / mass to the velocity, applied at the body's origin (no spin).
    void applyImpulse(const Vec2& impulse);
    /// World-space position of the body's origin (the node's anchor point), in points.
    Vec2 getPosition() const;
    /// Degrees clockwise in world space, like node rotation.
    float getRotation() const;

    // masks
    void setCategoryBitmask(uint32_t bitmask);
    uint32_t getCategoryBitmask() const { return categoryBitmask; }
    /// Categories this body pushes against; both bodies must accept each other to collide.
    void setCollisionBitmask(uint32_t bitmask);
    uint32_t getCollisionBitmask() const { return collisionBitmask; }
    /// Categories whose contacts are reported; both bodies must accept each other to be reported.
    void setContactTestBitmask(uint32_t bitmask);
    uint32_t getContactTestBitmask() const { return contactTestBitmask; }

    // membership
    /// Takes the body out of its world for good (the node keeps it); reports nothing more.
    /// Inside a step it leaves when the step ends.
    void removeFromWorld();
    /// The node the body is attached to, or null; valid while that node holds the body.
    Node* getNode() const { return node; }
    /// The world the body is in (or joins at the end of the current step), or null.
    PhysicsWorld* getWorld() const { return world; }
    /// True while the body takes part (or joins when the current step ends); false once removed.
    bool isInWorld() const { return world && wanted; }
    void setTag(int value) { tag = value; }
    int getTag() const { return tag; }

    cpBody* getCpBody() const { return body; }

    // node hooks
    void onNodeEnter(Node* node) override;
    void onNodeExit(Node* node) override;
    void onNodeTransformChanged() override;

private:
    friend class Node;
    friend class PhysicsWorld;
    PhysicsBody();
    void setNode(Node* owner) { node = owner; }
    PhysicsShape* adoptShape(std::unique_ptr<PhysicsShape> shape);
    void updateMassFromShapes();
    void applyMassToChipmunk();
    void applyFilterToChipmunk();
    void updateVelocityFunc();

    cpBody* body = nullptr;
    PhysicsShapeList shapes;
    Node* node = nullptr;
    PhysicsWorld* world = nullptr;
    size_t worldIndex = 0;       // position in the world's body list while listed there
    bool listed = false;         // in the world's body list (and Chipmunk's space)
    bool wanted = false;         // should be in the world; false once removed
    bool removedByUser = false;  // removeFromWorld: do not rejoin when the node re-enters
    bool dynamic = true;
    bool massSet = false;
    bool rotationEnabled = true;
    bool gravityEnabled = true;
    float mass = 1;
    float unitMoment = 0;  // moment for mass 1, from the shapes
    float linearDamping = 0;
    float angularDamping = 0;
    uint32_t categoryBitmask = DEFAULT_CATEGORY_BITMASK;
    uint32_t collisionBitmask = DEFAULT_COLLISION_BITMASK;
    uint32_t contactTestBitmask = DEFAULT_CONTACT_TEST_BITMASK;
    uint64_t syncedVersion = 0;  // ancestry transform version the body last matched
    bool needsSync = true;
    bool followsOwnNode = false;  // static, straight inside the space node: only its node moves it
    bool moveQueued = false;      // in the world's list of moved static bodies
    uint64_t retainStamp = 0;     // step in which the world last retained the node
    // The write-back's view of the node's parent in the simulation's space, from the world's pass
    // numbered `generation`.
    struct ParentView {
        const Node* parent = nullptr;
        AffineTransform toSpace;
        AffineTransform toParent;  // the inverse of toSpace
        uint64_t version = 0;      // of the ancestry, as the sync sums it for this (dynamic) body
        float degrees = 0;         // toSpace's rotation, once worked out
        bool haveDegrees = false;
        bool haveWritten = false;  // the body's position and angle when this view last wrote the node
        double writtenX = 0, writtenY = 0, writtenAngle = 0;
        uint64_t generation = 0;
    } parentView;
    int tag = 0;
};

static_assert(!std::is_copy_constructible_v<PhysicsBody>);

}  // namespace kb
