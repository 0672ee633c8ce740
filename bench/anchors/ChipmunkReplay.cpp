/*
 * Reads a space dump word by word, rebuilds each snapshot as a Chipmunk space and times how long
 * its frames take to step. A "space" line sets gravity and iterations for the snapshots after it,
 * "snapshot" opens a new space, and "body" and "shape" lines fill it, each shape going to the
 * latest body. "end" or the end of the input steps the space and frees it. The order of lines
 * therefore matters: bodies outside a snapshot and shapes without a body are skipped.
 */
#include "ChipmunkReplay.h"

#include <chipmunk.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>

namespace kbanchor {

namespace {

// Hangs on a shape as its user data, where the collision callback reads it.
struct Rule {
    uint32_t category = 0, collide = 0;
};

// The game's rule: a pair collides when each category is in the other's collision mask.
cpBool begin(cpArbiter* arb, cpSpace*, void*) {
    CP_ARBITER_GET_SHAPES(arb, a, b);
    auto* ra = static_cast<const Rule*>(cpShapeGetUserData(a));
    auto* rb = static_cast<const Rule*>(cpShapeGetUserData(b));
    // Both directions must agree. With a = {category 1, collide 2} and b = {category 2, collide
    // 4}, 1 & 4 is 0, so the pair is refused although a accepts b. Returning false makes Chipmunk
    // ignore the pair until the shapes separate.
    return (ra->category & rb->collide) && (rb->category & ra->collide) ? cpTrue : cpFalse;
}

// Replaces the space's gravity with a zero vector for one body; damping and applied forces still
// work as usual.
void noGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) { cpBodyUpdateVelocity(body, cpvzero, damping, dt); }

// Owns everything of one snapshot. Shapes go before the bodies they sit on, and both before the
// space. The rules are members, so they are destroyed after the destructor's body and the shapes'
// user data stays valid throughout.
struct Space {
    cpSpace* space = cpSpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<std::unique_ptr<Rule>> rules;
    ~Space() {
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            // The space's built-in static body is freed with the space, so it must not be freed
            // here. Static bodies made by cpBodyNewStatic are separate objects and are freed.
            if (b != cpSpaceGetStaticBody(space)) {
                cpSpaceRemoveBody(space, b);
                cpBodyFree(b);
            }
        }
        cpSpaceFree(space);
    }
};

}  // namespace

ChipmunkReplay replayChipmunk(const std::string& dump, int framesEach) {
    ChipmunkReplay out;
    std::istringstream in(dump);
    std::string word;
    double gx = 0, gy = 0;
    int iterations = 10;
    std::unique_ptr<Space> space;
    cpBody* body = nullptr;
    // Does nothing without an open space, so the call after the loop adds no second run when the
    // dump closed with "end".
    auto run = [&]() {
        if (!space) return;
        ++out.snapshots;
        for (int f = 0; f < framesEach; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            // Three steps of 1/180 s make one frame of 1/60 s. Building and freeing the space stay
            // outside the timed part.
            for (int i = 0; i < 3; ++i) cpSpaceStep(space->space, 1.0 / 180.0);
            auto t1 = std::chrono::steady_clock::now();
            out.frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        space.reset();
    };
    while (in >> word) {
        if (word == "space") {
            in >> gx >> gy >> iterations;
        } else if (word == "snapshot") {
            int frame = 0;
            in >> frame;
            space = std::make_unique<Space>();
            cpSpaceSetGravity(space->space, cpv(gx, gy));
            cpSpaceSetIterations(space->space, iterations);
            cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space->space);
            handler->beginFunc = begin;
            // Forgets the previous snapshot's body, which was freed with its space; a shape line
            // must not attach to it.
            body = nullptr;
        } else if (word == "body" && space) {
            char type = 0;
            double px, py, angle, vx, vy, w, mass, moment;
            int gravity = 1;
            in >> type >> px >> py >> angle >> vx >> vy >> w >> mass >> moment >> gravity;
            // Chipmunk needs a positive mass, so 0 or less becomes 1. A moment of 0 or less, or
            // from 1e30 up, becomes INFINITY, which keeps the body from being turned by
            // collisions.
            if (type == 'd') body = cpBodyNew(mass > 0 ? mass : 1, moment > 0 && moment < 1e30 ? moment : INFINITY);
            else if (type == 'k') body = cpBodyNewKinematic();
            else body = cpBodyNewStatic();
            cpBodySetPosition(body, cpv(px, py));
            cpBodySetAngle(body, angle);
            if (type != 's') {
                cpBodySetVelocity(body, cpv(vx, vy));
                cpBodySetAngularVelocity(body, w);
            }
            if (!gravity) cpBodySetVelocityUpdateFunc(body, noGravity);
            cpSpaceAddBody(space->space, body);
            space->bodies.push_back(body);
            ++out.bodies;
        } else if (word == "shape" && space && body) {
            char kind = 0;
            unsigned long category, collide, filterCategory, filterMask;
            int sensor;
            double elasticity, friction, radius;
            in >> kind >> category >> collide >> sensor >> elasticity >> friction >> filterCategory >> filterMask;
            cpShape* shape = nullptr;
            if (kind == 'c') {
                double ox, oy;
                in >> radius >> ox >> oy;
                shape = cpCircleShapeNew(body, radius, cpv(ox, oy));
            } else if (kind == 's') {
                double ax, ay, bx, by;
                in >> ax >> ay >> bx >> by >> radius;
                shape = cpSegmentShapeNew(body, cpv(ax, ay), cpv(bx, by), radius);
            } else if (kind == 'p') {
                int n = 0;
                in >> radius >> n;
                std::vector<cpVect> verts(static_cast<size_t>(n > 0 ? n : 0));
                for (cpVect& v : verts) in >> v.x >> v.y;
                // The raw variant takes the corners as they are and builds no convex hull, so the
                // dump must list them convex and counterclockwise.
                shape = cpPolyShapeNewRaw(body, n, verts.data(), radius);
            }
            // An unknown shape kind ends the whole replay. Timings of earlier snapshots stay in
            // the result beside the error, and the half-built space is freed on return.
            if (!shape) {
                out.error = "bad shape in the dump";
                return out;
            }
            auto rule = std::make_unique<Rule>();
            rule->category = static_cast<uint32_t>(category);
            rule->collide = static_cast<uint32_t>(collide);
            cpShapeSetUserData(shape, rule.get());
            // Growing the vector moves the owning pointers, not the Rule objects, so the address
            // given to the shape stays good.
            space->rules.push_back(std::move(rule));
            cpShapeSetSensor(shape, sensor != 0);
            cpShapeSetElasticity(shape, elasticity);
            cpShapeSetFriction(shape, friction);
            // Chipmunk applies this filter before it calls the begin callback, so a pair has to
            // pass both the filter and the rule.
            cpShapeSetFilter(shape, cpShapeFilterNew(CP_NO_GROUP, static_cast<cpBitmask>(filterCategory),
                                                     static_cast<cpBitmask>(filterMask)));
            cpSpaceAddShape(space->space, shape);
            space->shapes.push_back(shape);
        } else if (word == "end") {
            run();
        } else {
            std::string rest;
            // Skips the rest of the line, so its numbers are not taken for keywords.
            std::getline(in, rest);
        }
    }
    // Runs the last snapshot of a dump that stops without "end".
    run();
    return out;
}

}  // namespace kbanchor
