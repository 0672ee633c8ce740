#pragma once
// Surface and mass properties of a physics shape.

namespace kb {

struct PhysicsMaterial {
    /// Mass per square point; a shape's mass is density × area (edges have no area).
    float density = 0.1f;
    /// Bounciness: 0 keeps nothing of the approach speed, 1 keeps all of it (multiplied pairwise).
    float restitution = 0.5f;
    /// Coulomb friction coefficient (multiplied pairwise).
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
};

/// The material bodies get when none is given: density 0.1, restitution 0.5, friction 0.5.
inline constexpr PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT{0.1f, 0.5f, 0.5f};

}  // namespace kb
