/*
 * Writes a game world's Chipmunk bodies and shapes as text, either whole (dumpSpace) or as changes
 * from step to step (SpaceTrace). For the changes, willStep compares each body with its entry in
 * _seen, writes the differences and stores the new state; didStep then puts the positions and
 * velocities the step produced into the same entries. The two have to run in turn around each
 * step, or motion made by the solver would be written as if the game had set it. Lines gather in
 * _buffer, which goes to the stream at each frame, when it grows large and in finish.
 */
#include "SpaceDump.h"

#include <chipmunk.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

namespace kbbench {

void dumpSpaceHeader(kb::PhysicsWorld* world, std::ostream& out) {
    cpVect g = cpSpaceGetGravity(world->getSpace());
    out << "space " << g.x << ' ' << g.y << ' ' << cpSpaceGetIterations(world->getSpace()) << "\n";
}

// One line per body and shape of the space, in the format ChipmunkReplay reads.
void dumpSpace(kb::PhysicsWorld* world, std::ostream& out, int frame) {
    out << "snapshot " << frame << "\n";
    out.precision(9);
    for (const kb::RefPtr<kb::PhysicsBody>& b : world->getAllBodies()) {
        cpBody* cp = b->getCpBody();
        cpBodyType type = cpBodyGetType(cp);
        cpVect p = cpBodyGetPosition(cp), v = cpBodyGetVelocity(cp);
        char t = type == CP_BODY_TYPE_DYNAMIC ? 'd' : type == CP_BODY_TYPE_KINEMATIC ? 'k' : 's';
        double moment = type == CP_BODY_TYPE_DYNAMIC ? cpBodyGetMoment(cp) : 0;
        // An infinite moment, that of a body that cannot rotate, is written as 0, which is also
        // what static and kinematic bodies get; the type letter tells them apart.
        if (!std::isfinite(moment)) moment = 0;
        out << "body " << t << ' ' << p.x << ' ' << p.y << ' ' << cpBodyGetAngle(cp) << ' ' << v.x << ' ' << v.y << ' '
            << cpBodyGetAngularVelocity(cp) << ' ' << (type == CP_BODY_TYPE_DYNAMIC ? cpBodyGetMass(cp) : 0) << ' '
            << moment << ' ' << (b->isGravityEnabled() ? 1 : 0) << "\n";
        for (const auto& s : b->getShapes()) {
            cpShape* shape = s->getCpShape();
            cpShapeFilter f = cpShapeGetFilter(shape);
            std::ostringstream head;
            head.precision(9);
            head << b->getCategoryBitmask() << ' ' << b->getCollisionBitmask() << ' '
                 << (cpShapeGetSensor(shape) ? 1 : 0) << ' ' << cpShapeGetElasticity(shape) << ' '
                 << cpShapeGetFriction(shape) << ' ' << f.categories << ' ' << f.mask;
            switch (s->getType()) {
                case kb::PhysicsShape::Type::EDGE_SEGMENT: {
                    cpVect a = cpSegmentShapeGetA(shape), c = cpSegmentShapeGetB(shape);
                    out << "shape s " << head.str() << ' ' << a.x << ' ' << a.y << ' ' << c.x << ' ' << c.y << ' '
                        << cpSegmentShapeGetRadius(shape) << "\n";
                    break;
                }
                case kb::PhysicsShape::Type::BOX: {
                    int n = cpPolyShapeGetCount(shape);
                    out << "shape p " << head.str() << ' ' << cpPolyShapeGetRadius(shape) << ' ' << n;
                    for (int i = 0; i < n; ++i) {
                        cpVect q = cpPolyShapeGetVert(shape, i);
                        out << ' ' << q.x << ' ' << q.y;
                    }
                    out << "\n";
                    break;
                }
            }
        }
    }
    out << "end\n";
}

// the trace ----------------------------------------------------------------------------------

namespace {

int typeOf(cpBody* cp) {
    cpBodyType t = cpBodyGetType(cp);
    return t == CP_BODY_TYPE_DYNAMIC ? 'd' : t == CP_BODY_TYPE_KINEMATIC ? 'k' : 's';
}

double massOf(cpBody* cp) { return cpBodyGetType(cp) == CP_BODY_TYPE_DYNAMIC ? cpBodyGetMass(cp) : 0; }

double momentOf(cpBody* cp) {
    double m = cpBodyGetType(cp) == CP_BODY_TYPE_DYNAMIC ? cpBodyGetMoment(cp) : 0;
    return std::isfinite(m) ? m : 0;  // 0: infinite (no rotation)
}

}  // namespace

// Adds formatted text to the buffer. One call holds at most 511 characters and cuts the rest, so
// lines with a varying number of items, such as polygons and filters, are put together from
// several calls.
void SpaceTrace::line(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) _buffer.append(text, static_cast<size_t>(std::min<int>(n, sizeof text - 1)));
    if (_buffer.size() > (1u << 16)) {
        _out << _buffer;
        _buffer.clear();
    }
}

void SpaceTrace::frame(int n) {
    line("frame %d\n", n);
    _out << _buffer;
    _buffer.clear();
}

void SpaceTrace::finish() {
    _out << _buffer;
    _buffer.clear();
}

// Gives the body the next number and writes it with its shapes. The shapes must come in the order
// in which willStep filled seen.filters, as the two are matched by position.
void SpaceTrace::add(kb::PhysicsBody* body, Seen& seen) {
    seen.id = _nextId++;
    // 17 significant digits bring back the same double; the damping values are floats, for which 9
    // are enough.
    line("add %d %c %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %.9g %.9g\n", seen.id, seen.type, seen.px,
         seen.py, seen.angle, seen.vx, seen.vy, seen.w, seen.mass, seen.moment, seen.gravity ? 1 : 0,
         seen.linearDamping, seen.angularDamping);
    size_t i = 0;
    for (const auto& s : body->getShapes()) {
        cpShape* shape = s->getCpShape();
        const Filter& f = seen.filters[i++];
        char head[160];
        std::snprintf(head, sizeof head, "%u %u %d %.9g %.9g %llu %llu", f.category, f.collide, f.sensor ? 1 : 0,
                      cpShapeGetElasticity(shape), cpShapeGetFriction(shape),
                      static_cast<unsigned long long>(f.filterCategory), static_cast<unsigned long long>(f.filterMask));
        if (s->getType() == kb::PhysicsShape::Type::EDGE_SEGMENT) {
            cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            line("shape s %s %.17g %.17g %.17g %.17g %.17g\n", head, a.x, a.y, b.x, b.y,
                 cpSegmentShapeGetRadius(shape));
        } else {
            int n = cpPolyShapeGetCount(shape);
            line("shape p %s %.17g %d", head, cpPolyShapeGetRadius(shape), n);
            for (int v = 0; v < n; ++v) {
                cpVect q = cpPolyShapeGetVert(shape, v);
                line(" %.17g %.17g", q.x, q.y);
            }
            line("\n");
        }
    }
}

void SpaceTrace::willStep(kb::PhysicsWorld* world, double dt) {
    ++_stamp;
    ++steps;
    cpSpace* space = world->getSpace();
    cpVect g = cpSpaceGetGravity(space);
    // _iterations starts at -1, so the first step writes this line whatever the gravity is.
    if (g.x != _gx || g.y != _gy || cpSpaceGetIterations(space) != _iterations) {
        _gx = g.x, _gy = g.y, _iterations = cpSpaceGetIterations(space);
        line("space %.17g %.17g %d\n", _gx, _gy, _iterations);
    }
    // Leaving first: a body that left and joined again between two steps is one that moved.
    for (const kb::RefPtr<kb::PhysicsBody>& ref : world->getAllBodies())
        if (auto it = _seen.find(ref.get()); it != _seen.end()) it->second.stamp = _stamp;
    // _stamp grew at the start of this step and the loop above gave it to each known body still in
    // the world. In step 5 an entry that still holds 4 belongs to a body that has left.
    for (auto it = _seen.begin(); it != _seen.end();) {
        if (it->second.stamp == _stamp) {
            ++it;
            continue;
        }
        line("remove %d\n", it->second.id);
        // Moved rather than dropped: _gone keeps the reference, so erasing the entry does not free
        // the body.
        _gone.push_back(std::move(it->second.body));
        it = _seen.erase(it);
    }
    for (const kb::RefPtr<kb::PhysicsBody>& ref : world->getAllBodies()) {
        kb::PhysicsBody* body = ref.get();
        cpBody* cp = body->getCpBody();
        Seen now;
        now.type = typeOf(cp);
        cpVect p = cpBodyGetPosition(cp), v = cpBodyGetVelocity(cp);
        now.px = p.x, now.py = p.y, now.angle = cpBodyGetAngle(cp);
        now.vx = v.x, now.vy = v.y, now.w = cpBodyGetAngularVelocity(cp);
        now.mass = massOf(cp), now.moment = momentOf(cp);
        now.gravity = body->isGravityEnabled();
        now.linearDamping = body->getLinearDamping(), now.angularDamping = body->getAngularDamping();
        for (const auto& s : body->getShapes()) {
            cpShape* shape = s->getCpShape();
            cpShapeFilter f = cpShapeGetFilter(shape);
            now.shapes.push_back(shape);
            now.filters.push_back({body->getCategoryBitmask(), body->getCollisionBitmask(),
                                   cpShapeGetSensor(shape) != 0, f.categories, f.mask});
        }
        auto it = _seen.find(body);
        // Compared by address and order. Past this test the lists are equal, so a filter line has
        // as many groups as the body's add line had shapes.
        if (it != _seen.end() && it->second.shapes != now.shapes) {
            // Its shapes changed: as far as Chipmunk goes, another body.
            line("remove %d\n", it->second.id);
            _gone.push_back(std::move(it->second.body));
            _seen.erase(it);
            it = _seen.end();
        }
        if (it == _seen.end()) {
            now.body = body;
            now.stamp = _stamp;
            Seen& seen = _seen.emplace(body, std::move(now)).first->second;
            add(body, seen);
            continue;
        }
        Seen& was = it->second;
        // Comes before the move line because Chipmunk zeroes the velocity of a body that becomes
        // static or kinematic; in the other order the velocity just set would be lost.
        if (now.type != was.type || now.mass != was.mass || now.moment != was.moment)
            line("type %d %c %.17g %.17g\n", was.id, now.type, now.mass, now.moment);
        if (now.gravity != was.gravity || now.linearDamping != was.linearDamping ||
            now.angularDamping != was.angularDamping)
            line("gravity %d %d %.9g %.9g\n", was.id, now.gravity ? 1 : 0, now.linearDamping, now.angularDamping);
        if (now.filters != was.filters) {
            line("filter %d %zu", was.id, now.filters.size());
            for (const Filter& f : now.filters)
                line(" %u %u %d %llu %llu", f.category, f.collide, f.sensor ? 1 : 0,
                     static_cast<unsigned long long>(f.filterCategory), static_cast<unsigned long long>(f.filterMask));
            line("\n");
        }
        // Exact comparison works since didStep stored the very values the step left. A body moved
        // by a step from x 10 to 12 is kept as 12: still 12 here writes nothing, 15 writes a place
        // line.
        if (now.px != was.px || now.py != was.py || now.angle != was.angle)
            line("place %d %.17g %.17g %.17g\n", was.id, now.px, now.py, now.angle);
        if (now.vx != was.vx || now.vy != was.vy || now.w != was.w)
            line("move %d %.17g %.17g %.17g\n", was.id, now.vx, now.vy, now.w);
        // The reference and the id pass to the new state before it replaces the old one; otherwise
        // the id would fall back to 0 and later lines would name another body.
        now.body = std::move(was.body);
        now.id = was.id;
        now.stamp = _stamp;
        was = std::move(now);
    }
    line("step %.17g\n", dt);
}

// Takes over only what a step moves. A type, mass or filter changed inside a step keeps its old
// value here and so is written before the next one.
void SpaceTrace::didStep(kb::PhysicsWorld* world) {
    for (const kb::RefPtr<kb::PhysicsBody>& ref : world->getAllBodies()) {
        auto it = _seen.find(ref.get());
        // A body that joined during the step has no entry yet; the next willStep adds it.
        if (it == _seen.end()) continue;
        cpBody* cp = ref->getCpBody();
        cpVect p = cpBodyGetPosition(cp), v = cpBodyGetVelocity(cp);
        Seen& s = it->second;
        s.px = p.x, s.py = p.y, s.angle = cpBodyGetAngle(cp);
        s.vx = v.x, s.vy = v.y, s.w = cpBodyGetAngularVelocity(cp);
    }
}

}  // namespace kbbench
