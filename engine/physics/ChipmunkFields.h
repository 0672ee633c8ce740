#pragma once
// In-place reads of the Chipmunk state the world looks at on every step and in every contact
// callback. Chipmunk's getters are calls into its shared library, each for one member; these
// read the same members through the struct layout the library installs beside its API
// (chipmunk_structs.h, Chipmunk 7.0). A test holds them to the getters of the linked library.
// Reads only: everything Chipmunk must notice (positions, velocities, masks) goes through its API.

#include <chipmunk.h>
#include <chipmunk_structs.h>

namespace kb::chipmunk {

inline cpVect position(const cpBody* body) { return body->p; }
inline cpFloat angle(const cpBody* body) { return body->a; }
inline cpVect velocity(const cpBody* body) { return body->v; }
inline cpFloat angularVelocity(const cpBody* body) { return body->w; }
inline void* userData(const cpShape* shape) { return shape->userData; }
inline void* userData(const cpArbiter* arbiter) { return arbiter->data; }
/// The arbiter's shapes in the order its handler sees them (cpArbiterGetShapes).
inline const cpShape* shapeA(const cpArbiter* arbiter) { return arbiter->swapped ? arbiter->b : arbiter->a; }
inline const cpShape* shapeB(const cpArbiter* arbiter) { return arbiter->swapped ? arbiter->a : arbiter->b; }

}  // namespace kb::chipmunk
