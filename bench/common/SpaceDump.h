#pragma once
// A game physics world written out as the text bench/anchors/ChipmunkReplay reads, so that bare
// Chipmunk can step the same bodies the game stepped: the header once, then a snapshot whenever
// wanted.

#include <ostream>

namespace kb {
class PhysicsWorld;
}

namespace kbbench {

/// The "space" line: gravity and iterations.
void dumpSpaceHeader(kb::PhysicsWorld* world, std::ostream& out);
/// One snapshot: every body and shape of the world as they are now.
void dumpSpace(kb::PhysicsWorld* world, std::ostream& out, int frame);

}  // namespace kbbench
