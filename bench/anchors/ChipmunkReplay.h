#pragma once
// Bare Chipmunk doing a game level's physics: the anchor the whole game frame is compared with.
// Written on Chipmunk alone.
//
// replayChipmunkTrace: the level as a program on Chipmunk would run it. The input is a trace of
// every frame of the level (what bench-level frame records from the game's world): bodies
// joining and leaving, what the game set on them before each step, and the steps. Each frame's
// calls are replayed through Chipmunk's own functions (cpSpaceAddBody/Shape, cpBodySetPosition
// with cpSpaceReindexShapesForBody for a moved static body, cpBodySetVelocity, cpSpaceStep ...)
// with one collision handler applying the game's category/collision rule. Parsing is not timed;
// each frame's Chipmunk calls are. Trace lines (IDs number the bodies in the order they join):
//
//   space GX GY ITERATIONS             gravity and solver iterations, whenever they change
//   frame N                            a game frame begins
//   add ID TYPE(d|k|s) PX PY ANGLE VX VY W MASS MOMENT GRAVITY(0|1) LINEARDAMPING ANGULARDAMPING
//   shape s CATEGORY COLLIDE SENSOR ELASTICITY FRICTION FILTERCAT FILTERMASK AX AY BX BY RADIUS
//   shape p CATEGORY ... FILTERMASK RADIUS N X1 Y1 .. XN YN
//                                      the shapes of the body added last (MOMENT 0: infinite)
//   remove ID                          the body leaves the space (and is freed)
//   type ID TYPE MASS MOMENT           its type or mass changed
//   gravity ID GRAVITY LINEARDAMPING ANGULARDAMPING
//   filter ID N (CATEGORY COLLIDE SENSOR FILTERCAT FILTERMASK) x N   its shapes' filters
//   place ID PX PY ANGLE               set where it is (a static body's shapes are re-indexed)
//   move ID VX VY W                    set its velocity
//   step DT                            one cpSpaceStep
//
// replayChipmunk: the older, undriven figure. Snapshots of the space taken every so many frames,
// each rebuilt and stepped for the frames until the next one (three steps of 1/180 s a frame)
// with nothing moved or steered in between; only the steps are timed. Snapshot format:
//
//   space GX GY ITERATIONS
//   snapshot FRAME
//   body TYPE(d|k|s) PX PY ANGLE VX VY W MASS MOMENT GRAVITY(0|1)
//   shape c CATEGORY COLLIDE SENSOR ELASTICITY FRICTION FILTERCAT FILTERMASK RADIUS OX OY
//   shape s ... AX AY BX BY RADIUS
//   shape p ... RADIUS N X1 Y1 .. XN YN
//   end

#include <cstdint>
#include <string>
#include <vector>

namespace kbanchor {

struct ChipmunkTraceReplay {
    std::vector<double> frameMicros;  // one per frame of the trace
    std::vector<int> frameNumbers;    // the game's frame number of each
    uint64_t steps = 0;
    uint64_t begins = 0;      // calls of the collision handler's begin: new touching pairs
    uint64_t collisions = 0;  // of those, the pairs the rule let collide
    int bodies = 0;           // added over the trace
    std::string error;
};

/// Replays `trace`, timing each frame's Chipmunk calls.
ChipmunkTraceReplay replayChipmunkTrace(const std::string& trace);

struct ChipmunkReplay {
    std::vector<double> frameMicros;  // one per stepped frame
    int snapshots = 0;
    int bodies = 0;  // summed over the snapshots
    std::string error;
};

/// Steps every snapshot of `dump` for `framesEach` frames.
ChipmunkReplay replayChipmunk(const std::string& dump, int framesEach);

}  // namespace kbanchor
