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

    bool empty() const { return _size == 0; }
    size_t size() const { return _size; }
    const Item* begin() const { return _spilled ? _heap.data() : _inline.data(); }
    const Item* end() const { return begin() + _size; }
    const Item& operator[](size_t i) const { return begin()[i]; }
    const Item& front() const { return begin()[0]; }

    void push_back(Item shape) {
        if (!_spilled && _size < kInline) {
            _inline[_size++] = std::move(shape);
            return;
        }
        if (!_spilled) {
            _heap.reserve(kInline * 2);
            for (size_t i = 0; i < _size; ++i) _heap.push_back(std::move(_inline[i]));
            _spilled = true;
        }
        _heap.push_back(std::move(shape));
        ++_size;
    }
    void clear() {
        for (auto& s : _inline) s.reset();
        _heap.clear();
        _size = 0;
        _spilled = false;
    }

private:
    std::array<Item, kInline> _inline;
    std::vector<Item> _heap;
    size_t _size = 0;
    bool _spilled = false;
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
    const PhysicsShapeList& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.front().get(); }

    // kind and mass
    /// Static bodies never move by themselves; they follow their node. Box bodies start dynamic,
    /// edge bodies static.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    /// Mass in mass units (> 0). With mass 1 an impulse (a, b) changes the velocity by (a, b).
    void setMass(float mass);
    float getMass() const { return _mass; }
    /// Moment of inertia; infinite while rotation is disabled.
    float getMoment() const;
    /// A body without rotation keeps its angle whatever hits it (its node's rotation is not written).
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    /// Per second: v ← v / (1 + dt × damping). 0 (the default) keeps the velocity.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return _linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }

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
    uint32_t getCategoryBitmask() const { return _categoryBitmask; }
    /// Categories this body pushes against; both bodies must accept each other to collide.
    void setCollisionBitmask(uint32_t bitmask);
    uint32_t getCollisionBitmask() const { return _collisionBitmask; }
    /// Categories whose contacts are reported; both bodies must accept each other to be reported.
    void setContactTestBitmask(uint32_t bitmask);
    uint32_t getContactTestBitmask() const { return _contactTestBitmask; }

    // membership
    /// Takes the body out of its world for good (the node keeps it); reports nothing more.
    /// Inside a step it leaves when the step ends.
    void removeFromWorld();
    /// The node the body is attached to, or null; valid while that node holds the body.
    Node* getNode() const { return _node; }
    /// The world the body is in (or joins at the end of the current step), or null.
    PhysicsWorld* getWorld() const { return _world; }
    /// True while the body takes part (or joins when the current step ends); false once removed.
    bool isInWorld() const { return _world && _wanted; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    cpBody* getCpBody() const { return _body; }

    // node hooks
    void onNodeEnter(Node* node) override;
    void onNodeExit(Node* node) override;
    void onNodeTransformChanged() override;

private:
    friend class Node;
    friend class PhysicsWorld;
    PhysicsBody();
    void setNode(Node* node) { _node = node; }
    PhysicsShape* adoptShape(std::unique_ptr<PhysicsShape> shape);
    void updateMassFromShapes();
    void applyMassToChipmunk();
    void applyFilterToChipmunk();
    void updateVelocityFunc();

    cpBody* _body = nullptr;
    PhysicsShapeList _shapes;
    Node* _node = nullptr;
    PhysicsWorld* _world = nullptr;
    size_t _worldIndex = 0;       // position in the world's body list while listed there
    bool _listed = false;         // in the world's body list (and Chipmunk's space)
    bool _wanted = false;         // should be in the world; false once removed
    bool _removedByUser = false;  // removeFromWorld: do not rejoin when the node re-enters
    bool _dynamic = true;
    bool _massSet = false;
    bool _rotationEnabled = true;
    bool _gravityEnabled = true;
    float _mass = 1;
    float _unitMoment = 0;  // moment for mass 1, from the shapes
    float _linearDamping = 0;
    float _angularDamping = 0;
    uint32_t _categoryBitmask = DEFAULT_CATEGORY_BITMASK;
    uint32_t _collisionBitmask = DEFAULT_COLLISION_BITMASK;
    uint32_t _contactTestBitmask = DEFAULT_CONTACT_TEST_BITMASK;
    uint64_t _syncedVersion = 0;  // ancestry transform version the body last matched
    bool _needsSync = true;
    bool _followsOwnNode = false;  // static, straight inside the space node: only its node moves it
    bool _moveQueued = false;      // in the world's list of moved static bodies
    uint64_t _retainStamp = 0;     // step in which the world last retained the node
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
    } _parentView;
    int _tag = 0;
};

static_assert(!std::is_copy_constructible_v<PhysicsBody>);

}  // namespace kb
