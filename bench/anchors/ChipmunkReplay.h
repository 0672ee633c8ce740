#pragma once
// Bare Chipmunk stepping a game's bodies: the anchor the whole game frame is compared with.
//
// The input is a text dump of a physics space taken every so many frames of a real level (what
// bench-level --snapshots writes, format below). Each snapshot is rebuilt as a fresh cpSpace and
// stepped for the frames until the next one, three steps of 1/180 s a frame, with one collision
// handler that applies the same category/collision rule the game's world applies. Only the
// steps are timed. Written on Chipmunk alone.
//
//   space GX GY ITERATIONS
//   snapshot FRAME
//   body TYPE(d|k|s) PX PY ANGLE VX VY W MASS MOMENT GRAVITY(0|1)
//   shape c CATEGORY COLLIDE SENSOR ELASTICITY FRICTION FILTERCAT FILTERMASK RADIUS OX OY
//   shape s ... AX AY BX BY RADIUS
//   shape p ... RADIUS N X1 Y1 .. XN YN
//   end

#include <string>
#include <vector>

namespace kbanchor {

struct ChipmunkReplay {
    std::vector<double> frameMicros;  // one per stepped frame
    int snapshots = 0;
    int bodies = 0;  // summed over the snapshots
    std::string error;
};

/// Steps every snapshot of `dump` for `framesEach` frames.
ChipmunkReplay replayChipmunk(const std::string& dump, int framesEach);

}  // namespace kbanchor
