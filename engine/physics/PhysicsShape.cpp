/*
 * Keeps a Chipmunk shape and its wrapper in step: the constructor stores the wrapper in the
 * shape's user data, where PhysicsWorld's contact handlers find it, and the setters write both the
 * material copy and the shape.
 */
#include "physics/PhysicsShape.h"

#include <chipmunk.h>

#include "core/Ref.h"

namespace kb {

PhysicsShape::PhysicsShape(PhysicsBody* owner, cpShape* handle, Type kind, const PhysicsMaterial& surface,
                           float shapeArea, float momentPerMass)
    : body(owner), shape(handle), type(kind), material(surface), area(shapeArea), unitMoment(momentPerMass) {
    cpShapeSetUserData(shape, this);
    cpShapeSetElasticity(shape, surface.restitution);
    cpShapeSetFriction(shape, surface.friction);
}

// The shape must have left its space by now; PhysicsWorld::removeFromSpace takes it out.
PhysicsShape::~PhysicsShape() { cpShapeFree(shape); }

void* PhysicsShape::operator new(std::size_t size) { return Ref::operator new(size); }

void PhysicsShape::operator delete(void* p, std::size_t size) noexcept { Ref::operator delete(p, size); }

void PhysicsShape::setRestitution(float restitution) {
    material.restitution = restitution;
    cpShapeSetElasticity(shape, restitution);
}

void PhysicsShape::setFriction(float friction) {
    material.friction = friction;
    cpShapeSetFriction(shape, friction);
}

}  // namespace kb
