/*
 * Replays recorded physics scenes in Chipmunk and times them frame by frame. replayChipmunkTrace
 * parses a whole trace into a list of operations, then applies them in order to one space, timing
 * what lies between frame marks and counting contact begins. replayChipmunk reads a dump of
 * snapshots, builds a fresh space for each and times a fixed number of frames on it. Both hang a
 * Rule on each shape as user data, which the begin callback reads, so the rules have to outlive
 * the shapes.
 */
#include "ChipmunkReplay.h"

#include <chipmunk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>

namespace kbanchor {

namespace {

// begin reads it through the shape's user data without a null check, so a shape needs its rule set
// before the space is stepped.
struct Rule {
    uint32_t category = 0, collide = 0;
};

// The game's rule: a pair collides when each category is in the other's collision mask.
cpBool begin(cpArbiter* arb, cpSpace*, void*) {
    CP_ARBITER_GET_SHAPES(arb, a, b);
    auto* ra = static_cast<const Rule*>(cpShapeGetUserData(a));
    auto* rb = static_cast<const Rule*>(cpShapeGetUserData(b));
    // Both directions must agree. With category 1, mask 2 against category 2, mask 1 the tests
    // give 1 and 2, so the pair collides; change the second mask to 4 and 1 & 4 is 0, so it does
    // not. A false answer makes Chipmunk ignore the pair until it separates.
    return (ra->category & rb->collide) && (rb->category & ra->collide) ? cpTrue : cpFalse;
}

// Replaces the space's gravity with zero but keeps its damping, so the body still integrates
// forces as usual.
void noGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) { cpBodyUpdateVelocity(body, cpvzero, damping, dt); }

// The bodies' own gravity and damping, as a game's velocity function applies them.
struct BodyInfo {
    // Reached through the body's user data, so it must stay at one address while the body lives. A
    // damping of 0 means none.
    bool gravity = true;
    double linearDamping = 0, angularDamping = 0;
};

void dampedVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    auto* info = static_cast<const BodyInfo*>(cpBodyGetUserData(body));
    cpBodyUpdateVelocity(body, info->gravity ? gravity : cpvzero, damping, dt);
    // Runs after the normal update, so speed gained in this step is damped too. Dividing by 1 + dt
    // * damping cannot flip the sign for a positive step: with dt 0.02 and damping 5 the divisor
    // is 1.1, and a speed of 11 becomes 10.
    if (info->linearDamping > 0)
        cpBodySetVelocity(body, cpvmult(cpBodyGetVelocity(body), 1.0 / (1.0 + dt * info->linearDamping)));
    if (info->angularDamping > 0)
        cpBodySetAngularVelocity(body, cpBodyGetAngularVelocity(body) / (1.0 + dt * info->angularDamping));
}

void setVelocityFunc(cpBody* body, const BodyInfo& info) {
    const bool damped = info.linearDamping > 0 || info.angularDamping > 0;
    // dampedVelocity handles both gravity settings itself, so damping is tested first. Undamped
    // bodies get Chipmunk's own function or noGravity and do not need their user data read.
    cpBodySetVelocityUpdateFunc(body, damped ? dampedVelocity : info.gravity ? cpBodyUpdateVelocity : noGravity);
}

struct Counts {
    uint64_t begins = 0, collisions = 0;
};

// Installed as the begin callback with a Counts as its data. Chipmunk calls it when two shapes
// start to touch, not on each step, so a lasting contact counts once; collisions counts those the
// rule accepted.
cpBool countedBegin(cpArbiter* arb, cpSpace* space, void* data) {
    auto* counts = static_cast<Counts*>(data);
    cpBool result = begin(arb, space, nullptr);
    ++counts->begins;
    counts->collisions += result ? 1 : 0;
    return result;
}

// One shape of an add, or one entry of a filter operation. An entry fills just the rule, the
// sensor flag and the filter bits, and leaves the rest at the defaults.
struct ShapeSpec {
    char kind = 0;
    Rule rule;
    bool sensor = false;
    double elasticity = 0, friction = 0, radius = 0;
    cpBitmask filterCategory = 0, filterMask = 0;
    std::vector<cpVect> verts;  // a segment's two ends, or a polygon's corners
};

struct Op {
    enum Kind { kFrame, kSpace, kAdd, kRemove, kType, kGravity, kFilter, kPlace, kMove, kStep } kind = kFrame;
    int id = 0;
    char type = 0;
    // The meaning depends on the kind. For an add: position 0 and 1, angle 2, velocity 3 and 4,
    // spin 5, mass 6, moment 7, gravity flag 8, linear damping 9 and angular damping 10.
    double v[13] = {};
    size_t first = 0, count = 0;  // its shapes or filters in the spec list
};

cpBody* newBody(char type, double mass, double moment) {
    // A dynamic body needs a positive mass, so others become 1. A moment that is not positive
    // becomes infinite, which means contacts cannot turn the body.
    if (type == 'd') return cpBodyNew(mass > 0 ? mass : 1, moment > 0 ? moment : INFINITY);
    if (type == 'k') return cpBodyNewKinematic();
    return cpBodyNewStatic();
}

// Owns the Chipmunk objects of one snapshot. Shapes go before the bodies they refer to, and the
// space last, because cpSpaceFree does not free what was added to it. The rules are members, so
// they are destroyed after this destructor's body, when no shape points at them.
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
            // The built-in static body belongs to the space and goes with it.
            if (b != cpSpaceGetStaticBody(space)) {
                cpSpaceRemoveBody(space, b);
                cpBodyFree(b);
            }
        }
        cpSpaceFree(space);
    }
};

// Reads the trace in full before anything is simulated, which keeps text parsing out of the frame
// times. Shapes and filter entries share the list `specs`, and an operation refers to its own run
// by first index and count.
bool parseTrace(const std::string& trace, std::vector<Op>& ops, std::vector<ShapeSpec>& specs, std::string& error) {
    std::istringstream in(trace);
    std::string word;
    auto readSpec = [&in](ShapeSpec& spec, bool withMaterial) {
        unsigned long category = 0, collide = 0;
        unsigned long long filterCategory = 0, filterMask = 0;
        int sensor = 0;
        in >> category >> collide >> sensor;
        // Elasticity and friction stand between the sensor flag and the filter bits on shape
        // lines; filter entries do not carry them.
        if (withMaterial) in >> spec.elasticity >> spec.friction;
        in >> filterCategory >> filterMask;
        spec.rule.category = static_cast<uint32_t>(category);
        spec.rule.collide = static_cast<uint32_t>(collide);
        spec.sensor = sensor != 0;
        spec.filterCategory = static_cast<cpBitmask>(filterCategory);
        spec.filterMask = static_cast<cpBitmask>(filterMask);
    };
    while (in >> word) {
        Op op;
        if (word == "frame") {
            op.kind = Op::kFrame;
            in >> op.id;
        } else if (word == "space") {
            op.kind = Op::kSpace;
            in >> op.v[0] >> op.v[1] >> op.v[2];
        } else if (word == "add") {
            op.kind = Op::kAdd;
            in >> op.id >> op.type;
            for (int i = 0; i < 11; ++i) in >> op.v[i];
            // The shape lines that follow append from here on: with 4 specs already stored, an add
            // with two shapes gets first 4 and count 2 and owns specs 4 and 5.
            op.first = specs.size();
        } else if (word == "shape") {
            // A shape joins the latest add, and another operation in between would break the
            // contiguous run, so "add, step, shape" is rejected.
            if (ops.empty() || ops.back().kind != Op::kAdd) {
                error = "a shape outside an add in the trace";
                return false;
            }
            ShapeSpec spec;
            in >> spec.kind;
            readSpec(spec, true);
            if (spec.kind == 's') {
                spec.verts.resize(2);
                in >> spec.verts[0].x >> spec.verts[0].y >> spec.verts[1].x >> spec.verts[1].y >> spec.radius;
            } else if (spec.kind == 'p') {
                int n = 0;
                in >> spec.radius >> n;
                // A negative corner count is clamped to 0, since the cast to size_t would turn it
                // into a huge size.
                spec.verts.resize(static_cast<size_t>(std::max(n, 0)));
                for (cpVect& v : spec.verts) in >> v.x >> v.y;
            } else {
                error = "an unknown shape in the trace";
                return false;
            }
            specs.push_back(std::move(spec));
            ++ops.back().count;
            // A shape is not an operation of its own; it has just been counted into the add before
            // it.
            continue;
        } else if (word == "remove") {
            op.kind = Op::kRemove;
            in >> op.id;
        } else if (word == "type") {
            op.kind = Op::kType;
            in >> op.id >> op.type >> op.v[0] >> op.v[1];
        } else if (word == "gravity") {
            op.kind = Op::kGravity;
            in >> op.id >> op.v[0] >> op.v[1] >> op.v[2];
        } else if (word == "filter") {
            op.kind = Op::kFilter;
            in >> op.id >> op.count;
            op.first = specs.size();
            // Testing the stream stops the loop at the first failed read, so a count larger than
            // the input does not run to its end.
            for (size_t i = 0; i < op.count && in; ++i) {
                ShapeSpec spec;
                readSpec(spec, false);
                specs.push_back(std::move(spec));
            }
        } else if (word == "place") {
            op.kind = Op::kPlace;
            in >> op.id >> op.v[0] >> op.v[1] >> op.v[2];
        } else if (word == "move") {
            op.kind = Op::kMove;
            in >> op.id >> op.v[0] >> op.v[1] >> op.v[2];
        } else if (word == "step") {
            op.kind = Op::kStep;
            in >> op.v[0];
        } else {
            error = "an unknown line \"" + word + "\" in the trace";
            return false;
        }
        // Ids index the body table during the replay, so negative ones are refused here.
        // Operations without an id keep 0 and pass.
        if (!in || op.id < 0) {
            error = "a malformed \"" + word + "\" line in the trace";
            return false;
        }
        ops.push_back(op);
    }
    return true;
}

}  // namespace

// On a parse error the result carries the message and no timings, as nothing has been simulated.
ChipmunkTraceReplay replayChipmunkTrace(const std::string& trace) {
    ChipmunkTraceReplay out;
    std::vector<Op> ops;
    std::vector<ShapeSpec> specs;
    if (!parseTrace(trace, ops, specs, out.error)) return out;
    // The slot of one recorded id. A null body means the id is not in the space at the moment.
    struct Live {
        cpBody* body = nullptr;
        std::vector<cpShape*> shapes;
        BodyInfo info;
    };
    std::vector<Live> live;
    // Sized once for the highest id added (id 7 gives 8 slots). Bodies keep pointers to the `info`
    // in their slot, so growing the vector during the replay would leave them dangling.
    for (const Op& op : ops)
        if (op.kind == Op::kAdd) live.resize(std::max(live.size(), static_cast<size_t>(op.id) + 1));
    Counts counts;
    cpSpace* space = cpSpaceNew();
    // No shape here is given a collision type, so the default handler sees the pairs.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = countedBegin;
    handler->userData = &counts;
    // Gives null for ids never added or already removed, and the operations below then do nothing.
    auto body = [&live](int id) -> Live* {
        return static_cast<size_t>(id) < live.size() && live[id].body ? &live[id] : nullptr;
    };
    // Shapes leave the space before the body they hang on. Clearing the slot lets a later add use
    // the same id again.
    auto remove = [space](Live& l) {
        for (cpShape* s : l.shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        l.shapes.clear();
        cpSpaceRemoveBody(space, l.body);
        cpBodyFree(l.body);
        l.body = nullptr;
    };
    bool open = false;
    int frame = 0;
    auto t0 = std::chrono::steady_clock::now();
    // Records the time since the last frame mark, covering adds, removals and changes as well as
    // steps. Until the first mark `open` is false, so set-up before it is not timed. Times and
    // frame numbers are pushed together and stay parallel.
    auto close = [&] {
        if (!open) return;
        out.frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        out.frameNumbers.push_back(frame);
    };
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::kFrame:
                close();
                open = true;
                frame = op.id;
                // Taken after close(), so storing the previous result is not charged to the new
                // frame.
                t0 = std::chrono::steady_clock::now();
                break;
            case Op::kSpace:
                cpSpaceSetGravity(space, cpv(op.v[0], op.v[1]));
                cpSpaceSetIterations(space, static_cast<int>(op.v[2]));
                break;
            case Op::kAdd: {
                Live& l = live[op.id];
                // Adding an id that is still present replaces its body; otherwise the old one
                // would stay in the space with nothing left to free it.
                if (l.body) remove(l);
                l.body = newBody(op.type, op.v[6], op.v[7]);
                l.info = {op.v[8] != 0, op.v[9], op.v[10]};
                cpBodySetUserData(l.body, &l.info);
                // The pose is set before the shapes are added, because Chipmunk computes a shape's
                // bounds from it on adding.
                cpBodySetPosition(l.body, cpv(op.v[0], op.v[1]));
                cpBodySetAngle(l.body, op.v[2]);
                if (op.type != 's') {
                    cpBodySetVelocity(l.body, cpv(op.v[3], op.v[4]));
                    cpBodySetAngularVelocity(l.body, op.v[5]);
                }
                setVelocityFunc(l.body, l.info);
                cpSpaceAddBody(space, l.body);
                for (size_t i = op.first; i < op.first + op.count; ++i) {
                    const ShapeSpec& spec = specs[i];
                    // parseTrace lets through just 's' and 'p', so the other branch is a polygon.
                    // The raw call builds no convex hull: the corners must already be convex and
                    // counter-clockwise.
                    cpShape* shape = spec.kind == 's'
                                         ? cpSegmentShapeNew(l.body, spec.verts[0], spec.verts[1], spec.radius)
                                         : cpPolyShapeNewRaw(l.body, static_cast<int>(spec.verts.size()),
                                                             spec.verts.data(), spec.radius);
                    // Points into `specs`, which no longer changes after parsing. The cast is
                    // needed because user data is a plain void*; begin reads it as const.
                    cpShapeSetUserData(shape, const_cast<Rule*>(&spec.rule));
                    cpShapeSetSensor(shape, spec.sensor);
                    cpShapeSetElasticity(shape, spec.elasticity);
                    cpShapeSetFriction(shape, spec.friction);
                    cpShapeSetFilter(shape, cpShapeFilterNew(CP_NO_GROUP, spec.filterCategory, spec.filterMask));
                    cpSpaceAddShape(space, shape);
                    l.shapes.push_back(shape);
                }
                // Counts adds, so an id added twice counts twice.
                ++out.bodies;
                break;
            }
            case Op::kRemove:
                if (Live* l = body(op.id)) remove(*l);
                break;
            case Op::kType:
                if (Live* l = body(op.id)) {
                    cpBodyType type = op.type == 'd'   ? CP_BODY_TYPE_DYNAMIC
                                      : op.type == 'k' ? CP_BODY_TYPE_KINEMATIC
                                                       : CP_BODY_TYPE_STATIC;
                    if (cpBodyGetType(l->body) != type) cpBodySetType(l->body, type);
                    // Chipmunk resets mass and moment when a body turns dynamic, so they are set
                    // after the type, with the same fallbacks as newBody.
                    if (type == CP_BODY_TYPE_DYNAMIC) {
                        cpBodySetMass(l->body, op.v[0] > 0 ? op.v[0] : 1);
                        cpBodySetMoment(l->body, op.v[1] > 0 ? op.v[1] : INFINITY);
                    }
                }
                break;
            case Op::kGravity:
                if (Live* l = body(op.id)) {
                    // Overwrites the slot in place, so the body's user data stays valid. The
                    // velocity function is chosen again because the new values may call for
                    // another one.
                    l->info = {op.v[0] != 0, op.v[1], op.v[2]};
                    setVelocityFunc(l->body, l->info);
                }
                break;
            case Op::kFilter:
                if (Live* l = body(op.id))
                    for (size_t i = 0; i < op.count && i < l->shapes.size(); ++i) {
                        const ShapeSpec& spec = specs[op.first + i];
                        cpShapeSetUserData(l->shapes[i], const_cast<Rule*>(&spec.rule));
                        cpShapeSetSensor(l->shapes[i], spec.sensor);
                        cpShapeSetFilter(l->shapes[i],
                                         cpShapeFilterNew(CP_NO_GROUP, spec.filterCategory, spec.filterMask));
                    }
                break;
            case Op::kPlace:
                if (Live* l = body(op.id)) {
                    cpBodySetPosition(l->body, cpv(op.v[0], op.v[1]));
                    if (cpBodyGetAngle(l->body) != op.v[2]) cpBodySetAngle(l->body, op.v[2]);
                    // A step refreshes the bounds of moving shapes itself but not those of static
                    // ones, which would go on colliding at the old place without this.
                    if (cpBodyGetType(l->body) != CP_BODY_TYPE_DYNAMIC) cpSpaceReindexShapesForBody(space, l->body);
                }
                break;
            case Op::kMove:
                if (Live* l = body(op.id)) {
                    cpBodySetVelocity(l->body, cpv(op.v[0], op.v[1]));
                    cpBodySetAngularVelocity(l->body, op.v[2]);
                }
                break;
            case Op::kStep:
                cpSpaceStep(space, op.v[0]);
                ++out.steps;
                break;
        }
    }
    // No frame mark follows the last frame, so it is closed here, before the clean-up can add to
    // its time.
    close();
    for (Live& l : live)
        if (l.body) remove(l);
    cpSpaceFree(space);
    out.begins = counts.begins;
    out.collisions = counts.collisions;
    return out;
}

// Reads the dump word by word and builds as it goes; only the stepping in run() is timed.
ChipmunkReplay replayChipmunk(const std::string& dump, int framesEach) {
    ChipmunkReplay out;
    std::istringstream in(dump);
    std::string word;
    // Gravity and iterations hold for later snapshots too, until another space line changes them.
    double gx = 0, gy = 0;
    int iterations = 10;
    std::unique_ptr<Space> space;
    cpBody* body = nullptr;
    auto run = [&]() {
        if (!space) return;
        ++out.snapshots;
        for (int f = 0; f < framesEach; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            // Three steps of 1/180 s make one frame of 1/60 s.
            for (int i = 0; i < 3; ++i) cpSpaceStep(space->space, 1.0 / 180.0);
            auto t1 = std::chrono::steady_clock::now();
            out.frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        // Frees the snapshot outside the timed part and leaves `space` null, so a second run()
        // returns at once and stray body or shape lines are skipped.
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
            // Forgets the previous snapshot's body, which was freed with its space, so a shape
            // line cannot attach to it.
            body = nullptr;
        } else if (word == "body" && space) {
            char type = 0;
            double px, py, angle, vx, vy, w, mass, moment;
            int gravity = 1;
            in >> type >> px >> py >> angle >> vx >> vy >> w >> mass >> moment >> gravity;
            // Moments of 1e30 and more count as infinite here, a limit newBody does not have: 250
            // is kept, 1e31 becomes INFINITY.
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
            // The fields after the common part differ by kind: the radius comes first for circles
            // and polygons but last for segments.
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
                shape = cpPolyShapeNewRaw(body, n, verts.data(), radius);
            }
            // Reached for an unknown kind. The result keeps the timings of earlier snapshots, and
            // the unfinished space is freed by its owner.
            if (!shape) {
                out.error = "bad shape in the dump";
                return out;
            }
            // Allocated one by one because the shape keeps the address: a vector of plain Rules
            // would move them as it grows.
            auto rule = std::make_unique<Rule>();
            rule->category = static_cast<uint32_t>(category);
            rule->collide = static_cast<uint32_t>(collide);
            cpShapeSetUserData(shape, rule.get());
            space->rules.push_back(std::move(rule));
            cpShapeSetSensor(shape, sensor != 0);
            cpShapeSetElasticity(shape, elasticity);
            cpShapeSetFriction(shape, friction);
            cpShapeSetFilter(shape, cpShapeFilterNew(CP_NO_GROUP, static_cast<cpBitmask>(filterCategory),
                                                     static_cast<cpBitmask>(filterMask)));
            cpSpaceAddShape(space->space, shape);
            space->shapes.push_back(shape);
        } else if (word == "end") {
            run();
        } else {
            std::string rest;
            // Drops the rest of the line, so unknown records, and body or shape lines that have
            // nothing to attach to, are passed over.
            std::getline(in, rest);
        }
    }
    // Runs a last snapshot that has no end line; after an end line there is no space left and this
    // does nothing.
    run();
    return out;
}

}  // namespace kbanchor
