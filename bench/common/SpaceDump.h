#pragma once
// A game physics world written out as the text bench/anchors/ChipmunkReplay reads (the formats
// are described there), so that bare Chipmunk can do the work the game's world did:
//
//   SpaceTrace   every frame: bodies joining and leaving, each position, velocity, type, mass,
//                gravity or filter the game set before a step, and the steps themselves.
//   dumpSpace    a snapshot of every body and shape as they are now (stepped undriven).

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "physics/PhysicsWorld.h"

namespace kbbench {

/// The "space" line: gravity and iterations.
void dumpSpaceHeader(kb::PhysicsWorld* world, std::ostream& out);
/// One snapshot: every body and shape of the world as they are now.
void dumpSpace(kb::PhysicsWorld* world, std::ostream& out, int frame);

/// Records what a world does with Chipmunk around each of its steps, as the trace ChipmunkReplay
/// replays. Set it as the world's observer, call frame() before each frame and finish() after
/// the last. What the game wrote
/// is found by comparing each body before a step with how the last step left it, so writes made
/// by contact callbacks inside a step are not in the trace (the contact counts show how far
/// both sides then agree).
class SpaceTrace : public kb::PhysicsWorldObserver {
public:
    explicit SpaceTrace(std::ostream& out) : _out(out) {}
    void frame(int n);
    /// Writes out what is still buffered (call once the play is over).
    void finish();
    void willStep(kb::PhysicsWorld* world, double dt) override;
    void didStep(kb::PhysicsWorld* world) override;
    void contactBegan(bool collides) override {
        ++begins;
        collisions += collides ? 1 : 0;
    }
    uint64_t begins = 0, collisions = 0, steps = 0;  // as the game's world saw them

private:
    struct Filter {
        uint32_t category, collide;
        bool sensor;
        uint64_t filterCategory, filterMask;
        bool operator==(const Filter&) const = default;
    };
    struct Seen {
        kb::RefPtr<kb::PhysicsBody> body;  // kept, so that its address means this body
        int id = 0;
        uint64_t stamp = 0;
        int type = 0;
        double px = 0, py = 0, angle = 0, vx = 0, vy = 0, w = 0, mass = 0, moment = 0;
        bool gravity = true;
        float linearDamping = 0, angularDamping = 0;
        std::vector<const void*> shapes;
        std::vector<Filter> filters;
    };
    void add(kb::PhysicsBody* body, Seen& seen);
    void line(const char* format, ...);

    std::ostream& _out;
    std::unordered_map<kb::PhysicsBody*, Seen> _seen;
    std::vector<kb::RefPtr<kb::PhysicsBody>> _gone;
    int _nextId = 0;
    uint64_t _stamp = 0;
    double _gx = 0, _gy = 0;
    int _iterations = -1;
    std::string _buffer;
};

}  // namespace kbbench
