#pragma once
// One collision shape of a physics body: an owning, non-copyable wrapper of a cpShape.

#include <cstddef>
#include <new>
#include <type_traits>

#include "core/Math.h"
#include "physics/PhysicsMaterial.h"

struct cpShape;

namespace kb {

class PhysicsBody;

class PhysicsShape {
public:
    enum class Type { BOX, EDGE_SEGMENT };

    /// Takes ownership of `shape` (freed with the wrapper); the body owns the wrapper.
    PhysicsShape(PhysicsBody* body, cpShape* shape, Type type, const PhysicsMaterial& material, float area,
                 float unitMoment);
    ~PhysicsShape();
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    // Shapes come and go with the bodies of streamed objects: their memory comes from the same
    // per-size free lists as the objects' own (see Ref), not from the heap each time.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    /// The body this shape belongs to (never null).
    PhysicsBody* getBody() const { return body; }
    Type getType() const { return type; }
    const PhysicsMaterial& getMaterial() const { return material; }
    void setRestitution(float restitution);
    void setFriction(float friction);
    /// Square points; 0 for edges.
    float getArea() const { return area; }
    /// The shape's moment of inertia about the body's origin for a mass of 1.
    float getUnitMoment() const { return unitMoment; }

    /// The wrapped Chipmunk shape (for the world and for benchmarks).
    cpShape* getCpShape() const { return shape; }

private:
    PhysicsBody* body;
    cpShape* shape;
    Type type;
    PhysicsMaterial material;
    float area;
    float unitMoment;
};

static_assert(!std::is_copy_constructible_v<PhysicsShape>);

}  // namespace kb
