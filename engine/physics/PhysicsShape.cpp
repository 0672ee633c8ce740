#include "physics/PhysicsShape.h"

#include <chipmunk.h>

#include "core/Ref.h"

namespace kb {

PhysicsShape::PhysicsShape(PhysicsBody* body, cpShape* shape, Type type, const PhysicsMaterial& material, float area,
                           float unitMoment)
    : _body(body), _shape(shape), _type(type), _material(material), _area(area), _unitMoment(unitMoment) {
    cpShapeSetUserData(_shape, this);
    cpShapeSetElasticity(_shape, material.restitution);
    cpShapeSetFriction(_shape, material.friction);
}

PhysicsShape::~PhysicsShape() { cpShapeFree(_shape); }

void* PhysicsShape::operator new(std::size_t size) { return Ref::operator new(size); }

void PhysicsShape::operator delete(void* p, std::size_t size) noexcept { Ref::operator delete(p, size); }

void PhysicsShape::setRestitution(float restitution) {
    _material.restitution = restitution;
    cpShapeSetElasticity(_shape, restitution);
}

void PhysicsShape::setFriction(float friction) {
    _material.friction = friction;
    cpShapeSetFriction(_shape, friction);
}

}  // namespace kb
