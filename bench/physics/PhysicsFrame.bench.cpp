// One frame of a busy game screen (three steps of 1/180 s), through our layer and through bare
// Chipmunk calls on the same bodies. The screen: a hero running on ground tiles, 60 static boxes,
// 10 edge-chain platforms, 15 flying enemies, 5 kunai, the border fixed on the screen, and the
// map scrolling under it with the hero.

#include <benchmark/benchmark.h>
#include <chipmunk.h>

#include <vector>

#include "core/Director.h"
#include "core/Scene.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsWorld.h"

namespace {

// Both benchmarks build their bodies from the one list that makeScreen() returns, LayerScreen as
// nodes with physics bodies and BareScreen as plain Chipmunk bodies, so that the two timings can
// be compared. Each runs 60 untimed frames and then times runFrame(). A frame restores the hero's
// speed, turns the enemies now and then, brings back far kunai, wraps the hero, scrolls the map
// and only then takes the three steps. Bodies are found by their index in the list, so its order
// ties the whole code together; a change to one runFrame() needs the same change in the other.
constexpr float kStep = 1.0f / 180;
constexpr float kRunSpeed = 250;
// 640 is exactly 20 ground tiles of 32, so the wrapped hero lands at the same place within a tile
// and his footing does not jump.
constexpr float kWrap = 640;  // the hero is moved back by this much (and the map forward) now and then

// Two bodies push each other only if each one's category is in the other's collision mask. Hero
// and ground do: 0x8 is in 0x1a and 0x1 is in 0x2001. Hero and fly do not, as 0x200 is not in
// 0x1a, but their contactTest masks name each other, so their touch is still noticed.
struct Masks {
    uint32_t category, contactTest, collision;
};
constexpr Masks kHero{0x1, 0x6fefa, 0x1a};
constexpr Masks kGround{0x8, 0x20005, 0x2001};
constexpr Masks kPlatform{0x2, 0x20005, 0x2001};
constexpr Masks kPizza{0x8000, 0x10001, 0};
constexpr Masks kFly{0x200, 0x10005, 0};
constexpr Masks kKunai{0x4, 0x33e1a, 0};
constexpr Masks kBorder{0x10000, 0xafe04, 0};

enum class Kind { Box, Chain };

struct Spec {
    Kind kind;
    kb::Vec2 position;  // map-local (the border: screen)
    kb::Size size;
    // Used by Chain only, relative to position; a Box uses size instead.
    std::vector<kb::Vec2> points;
    bool dynamic;
    Masks masks;
    kb::Vec2 velocity;
    bool gravity;
    float mass;  // 0: from density
};

struct Screen {
    std::vector<Spec> map;  // [0] is the hero, then the 15 enemies, then the 5 kunai, then statics
    Spec border;
};

Screen makeScreen() {
    Screen s;
    // The ground tops are at 16 + 16 = 32 and the hero is 40 high, so a centre at 52 puts his feet
    // exactly on them.
    s.map.push_back({Kind::Box, {100, 52}, {20, 40}, {}, true, kHero, {kRunSpeed, 0}, true, 1});
    // Odd enemies start upwards and even ones downwards, at three heights (160, 200, 240).
    for (int i = 0; i < 15; ++i)
        s.map.push_back({Kind::Box,
                         {200.0f + i * 70, 160.0f + (i % 3) * 40},
                         {24, 24},
                         {},
                         true,
                         kFly,
                         {0, i % 2 ? 100.0f : -100.0f},
                         false,
                         0});
    for (int i = 0; i < 5; ++i)
        s.map.push_back({Kind::Box, {110.0f + i * 90, 60}, {16, 4}, {}, true, kKunai, {500, 0}, false, 0});
    for (int i = 0; i < 45; ++i)
        s.map.push_back({Kind::Box, {16.0f + i * 32, 16}, {32, 32}, {}, false, kGround, {}, true, 0});
    for (int i = 0; i < 15; ++i)
        s.map.push_back({Kind::Box, {150.0f + i * 90, 260}, {32, 32}, {}, false, kPizza, {}, true, 0});
    // Each platform is a low arch 96 wide, with a gap of 44 before the next. At 110 it lies above
    // the running hero's head at 72.
    for (int i = 0; i < 10; ++i) {
        Spec chain{Kind::Chain, {120.0f + i * 140, 110}, {}, {}, false, kPlatform, {}, true, 0};
        chain.points = {{0, 0}, {24, 4}, {48, 6}, {72, 4}, {96, 0}};
        s.map.push_back(chain);
    }
    // The border is dynamic although it should stay put: Chipmunk does not pair static shapes with
    // each other, so a static border would never meet the pizzas. Without gravity, velocity or a
    // collision mask, nothing here drives it away.
    s.border = {Kind::Box, {320, 180}, {640 + 320, 360 + 192}, {}, true, kBorder, {}, false, 1000};
    return s;
}

// Hero 0, enemies 1 to 15, kunai 16 to 20, statics from 21. These must follow the counts in
// makeScreen().
constexpr size_t kFirstEnemy = 1, kFirstKunai = 16, kFirstStatic = 21;

// ------------------------------------------------------------------------------------------
// Through our layer

struct LayerScreen {
    kb::RefPtr<kb::Scene> scene;
    kb::PhysicsWorld* world = nullptr;
    kb::Node* map = nullptr;
    std::vector<kb::Node*> nodes;
    // Counts callbacks (begin, post-solve and separate), not touching pairs, so one pair can add
    // several.
    int contacts = 0;
    int frame = 0;

    LayerScreen() {
        kb::Director::getInstance()->reset();
        scene = kb::createSceneWithPhysics();
        world = scene->getPhysicsWorld();
        world->setGravity({0, -2656.25f});
        // The world should move only by the three explicit steps of runFrame(), the same work the
        // bare side does.
        world->setAutoStep(false);
        kb::Director::getInstance()->runWithScene(scene.get());
        kb::Director::getInstance()->mainLoop(1.0f / 60);
        map = kb::Node::create();
        scene->addChild(map);
        Screen s = makeScreen();
        // nodes gets the same indices as the spec list. The border is left out of it and hangs on
        // the scene, so scrolling the map does not carry it along.
        for (const Spec& spec : s.map) nodes.push_back(add(spec, map));
        add(s.border, scene.get(), true);
        auto* listener = kb::EventListenerPhysicsContact::create();
        listener->onContactBegin = [this](kb::PhysicsContact&) {
            ++contacts;
            return true;
        };
        listener->onContactPostSolve = [this](kb::PhysicsContact&, const kb::PhysicsContactPostSolve&) { ++contacts; };
        listener->onContactSeparate = [this](kb::PhysicsContact&) { ++contacts; };
        world->addContactListener(listener, map);
        // Comes last because the nodes are used in later frames and must by now be held by their
        // parents.
        kb::AutoreleasePool::getInstance().clear();
    }
    ~LayerScreen() { kb::Director::getInstance()->reset(); }

    // The chain test comes first, so edgeBox matters only for a Box spec. With mass 0 the body
    // keeps the mass it was created with.
    kb::Node* add(const Spec& spec, kb::Node* parent, bool edgeBox = false) {
        kb::Node* node = kb::Node::create();
        node->setPosition(spec.position);
        kb::PhysicsBody* body =
            spec.kind == Kind::Chain
                ? kb::PhysicsBody::createEdgeChain(spec.points.data(), static_cast<int>(spec.points.size()),
                                                   kb::PhysicsMaterial(1, 1, 1), 1)
            : edgeBox ? kb::PhysicsBody::createEdgeBox(spec.size, kb::PHYSICSBODY_MATERIAL_DEFAULT, 1)
                      : kb::PhysicsBody::createBox(spec.size, kb::PhysicsMaterial(1, 0, 0));
        body->setDynamic(spec.dynamic);
        if (spec.mass > 0) body->setMass(spec.mass);
        body->setRotationEnable(false);
        body->setGravityEnable(spec.gravity);
        body->setCategoryBitmask(spec.masks.category);
        body->setContactTestBitmask(spec.masks.contactTest);
        body->setCollisionBitmask(spec.masks.collision);
        if (spec.dynamic) body->setVelocity(spec.velocity);
        node->setPhysicsBody(body);
        parent->addChild(node);
        return node;
    }

    void runFrame() {
        kb::Node* hero = nodes[0];
        kb::PhysicsBody* heroBody = hero->getPhysicsBody();
        // Only the horizontal speed is restored; the vertical one stays with gravity and the
        // ground contacts.
        heroBody->setVelocity({kRunSpeed, heroBody->getVelocity().y});
        // 120 frames are 2 s, so at speed 100 an enemy travels 200 before it turns back.
        if (++frame % 120 == 0)
            for (size_t i = kFirstEnemy; i < kFirstKunai; ++i) {
                kb::PhysicsBody* b = nodes[i]->getPhysicsBody();
                b->setVelocity(-b->getVelocity());
            }
        // A kunai gains 250 a second on the hero, so it goes from 10 ahead to 600 ahead in about
        // 2.4 s. Only its position is reset; it flies on at its own velocity.
        for (size_t i = kFirstKunai; i < kFirstStatic; ++i)
            if (nodes[i]->getPositionX() > hero->getPositionX() + 600)
                nodes[i]->setPosition(hero->getPosition() + kb::Vec2(10, 8));
        // The kunai go back with the hero to keep their distance from him; otherwise they would
        // all count as too far ahead on the next frame.
        if (hero->getPositionX() > 100 + kWrap) {
            hero->setPositionX(hero->getPositionX() - kWrap);
            for (size_t i = kFirstKunai; i < kFirstStatic; ++i)
                nodes[i]->setPositionX(nodes[i]->getPositionX() - kWrap);
        }
        // Must follow the wrap, to use the final position: with the hero at 420 the map goes to
        // -320, and he stays at 100 on the screen.
        map->setPositionX(100 - hero->getPositionX());  // the camera follows the hero
        for (int i = 0; i < 3; ++i) world->step(kStep);
    }
};

void BM_FrameThroughLayer(benchmark::State& state) {
    LayerScreen screen;
    for (int i = 0; i < 60; ++i) screen.runFrame();
    for (auto _ : state) screen.runFrame();
    state.counters["contacts/frame"] = benchmark::Counter(screen.contacts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameThroughLayer);

// ------------------------------------------------------------------------------------------
// Through bare Chipmunk: the same bodies, the same filters, a begin handler that applies the
// collision rule; the map's bodies are moved by hand when the map scrolls.

struct BareBody {
    cpBody* body;
    std::vector<cpShape*> shapes;
    Masks masks;
    // Lets a static be placed afresh from mapX at each scroll, with no rounding error building up.
    kb::Vec2 local;  // statics: map-local position
    bool dynamic;
};

// The shape filter also lets through pairs that are only contact-tested, such as kunai and fly.
// Returning false here makes Chipmunk ignore such a pair until it separates, so it is detected but
// not pushed apart.
cpBool bareBegin(cpArbiter* arb, cpSpace*, cpDataPointer) {
    CP_ARBITER_GET_BODIES(arb, a, b);
    auto* ma = static_cast<BareBody*>(cpBodyGetUserData(a));
    auto* mb = static_cast<BareBody*>(cpBodyGetUserData(b));
    return (ma->masks.category & mb->masks.collision) && (mb->masks.category & ma->masks.collision);
}

// Chipmunk passes the space's gravity in; zero is handed on in its place, while damping and the
// time step stay as they are.
void bareVelocityNoGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
}

struct BareScreen {
    cpSpace* space = cpSpaceNew();
    std::vector<BareBody> bodies;  // same order as the specs; the border last
    float mapX = 0;
    int frame = 0;

    BareScreen() {
        cpSpaceSetGravity(space, cpv(0, -2656.25));
        cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(space);
        h->beginFunc = bareBegin;
        Screen s = makeScreen();
        // Each body's user data points at its element in this vector, so it must never reallocate.
        // The extra place is for the border.
        bodies.reserve(s.map.size() + 1);
        for (const Spec& spec : s.map) add(spec, false);
        add(s.border, true);
    }
    // Freeing the space does not free its bodies and shapes, so they are removed and freed first,
    // shapes before their body.
    ~BareScreen() {
        for (BareBody& b : bodies) {
            for (cpShape* shape : b.shapes) {
                cpSpaceRemoveShape(space, shape);
                cpShapeFree(shape);
            }
            cpSpaceRemoveBody(space, b.body);
            cpBodyFree(b.body);
        }
        cpSpaceFree(space);
    }

    void add(const Spec& spec, bool edgeBox) {
        BareBody b{};
        b.masks = spec.masks;
        b.local = spec.position;
        b.dynamic = spec.dynamic;
        // Density 1 when no mass is given: a 24 × 24 enemy weighs 576. The infinite moment below
        // keeps bodies from rotating.
        float mass = spec.mass > 0 ? spec.mass : spec.size.width * spec.size.height;
        b.body = spec.dynamic ? cpBodyNew(mass, INFINITY) : cpBodyNewStatic();
        cpBodySetUserData(b.body, &bodies.emplace_back(b));
        BareBody& stored = bodies.back();
        cpBodySetPosition(stored.body, cpv(spec.position.x, spec.position.y));
        if (!spec.gravity) cpBodySetVelocityUpdateFunc(stored.body, bareVelocityNoGravity);
        if (spec.dynamic) cpBodySetVelocity(stored.body, cpv(spec.velocity.x, spec.velocity.y));
        cpSpaceAddBody(space, stored.body);
        auto addShape = [&](cpShape* shape, float e, float u) {
            cpShapeSetElasticity(shape, e);
            cpShapeSetFriction(shape, u);
            // Chipmunk drops a pair unless each category is in the other's mask, so contactTest is
            // joined in to let the touch-only pairs reach bareBegin().
            cpShapeSetFilter(shape, cpShapeFilterNew(CP_NO_GROUP, spec.masks.category,
                                                     spec.masks.collision | spec.masks.contactTest));
            cpSpaceAddShape(space, shape);
            stored.shapes.push_back(shape);
        };
        if (spec.kind == Kind::Chain) {
            const auto& p = spec.points;
            for (size_t i = 0; i + 1 < p.size(); ++i) {
                // Radius 0.5 makes the segment 1 thick, to match the border width of 1 given on
                // the layer side.
                cpShape* seg = cpSegmentShapeNew(stored.body, cpv(p[i].x, p[i].y), cpv(p[i + 1].x, p[i + 1].y), 0.5);
                // Neighbours keep bodies from catching on the joints. At the ends the segment's
                // own point stands in: of the four segments, the first has p[0] as prev and the
                // last p[4] as next.
                kb::Vec2 prev = i > 0 ? p[i - 1] : p[i], next = i + 2 < p.size() ? p[i + 2] : p[i + 1];
                cpSegmentShapeSetNeighbors(seg, cpv(prev.x, prev.y), cpv(next.x, next.y));
                addShape(seg, 1, 1);
            }
        } else if (edgeBox) {
            double hw = spec.size.width / 2, hh = spec.size.height / 2;
            cpVect c[4] = {cpv(-hw, -hh), cpv(hw, -hh), cpv(hw, hh), cpv(-hw, hh)};
            for (int i = 0; i < 4; ++i) {
                cpShape* seg = cpSegmentShapeNew(stored.body, c[i], c[(i + 1) % 4], 0.5);
                // Side i runs from corner i to i + 1, so its neighbours are the corners before and
                // after: for side 0, corners 3 and 2.
                cpSegmentShapeSetNeighbors(seg, c[(i + 3) % 4], c[(i + 2) % 4]);
                addShape(seg, 0.5, 0.5);
            }
        } else {
            addShape(cpBoxShapeNew(stored.body, spec.size.width, spec.size.height, 0), 0, 0);
        }
    }

    // Bodies live in scene space and the map scrolls only sideways, so only x is converted.
    cpVect localOf(size_t i) const {
        cpVect p = cpBodyGetPosition(bodies[i].body);
        return cpv(p.x - mapX, p.y);
    }
    void setLocal(size_t i, cpVect local) { cpBodySetPosition(bodies[i].body, cpv(local.x + mapX, local.y)); }

    void runFrame() {
        cpBody* hero = bodies[0].body;
        cpBodySetVelocity(hero, cpv(kRunSpeed, cpBodyGetVelocity(hero).y));
        if (++frame % 120 == 0)
            for (size_t i = kFirstEnemy; i < kFirstKunai; ++i)
                cpBodySetVelocity(bodies[i].body, cpvneg(cpBodyGetVelocity(bodies[i].body)));
        cpVect heroLocal = localOf(0);
        for (size_t i = kFirstKunai; i < kFirstStatic; ++i)
            if (localOf(i).x > heroLocal.x + 600) setLocal(i, cpv(heroLocal.x + 10, heroLocal.y + 8));
        if (heroLocal.x > 100 + kWrap) {
            // The local copy must change too, since the scroll below is computed from it.
            heroLocal.x -= kWrap;
            setLocal(0, heroLocal);
            for (size_t i = kFirstKunai; i < kFirstStatic; ++i) {
                cpVect k = localOf(i);
                setLocal(i, cpv(k.x - kWrap, k.y));
            }
        }
        // The map scrolls: everything on it moves by the same amount in scene space.
        float newMapX = static_cast<float>(100 - heroLocal.x);
        double delta = newMapX - mapX;
        // Changed only now: localOf() and setLocal() above need the offset at which the bodies
        // still stand.
        mapX = newMapX;
        if (delta != 0)
            for (size_t i = 0; i + 1 < bodies.size(); ++i) {
                BareBody& b = bodies[i];
                if (b.dynamic) {
                    cpVect p = cpBodyGetPosition(b.body);
                    cpBodySetPosition(b.body, cpv(p.x + delta, p.y));
                } else {
                    cpBodySetPosition(b.body, cpv(b.local.x + mapX, b.local.y));
                    // A step refreshes the shapes of moving bodies only, so without this a moved
                    // static would still collide at its old place.
                    cpSpaceReindexShapesForBody(space, b.body);
                }
            }
        for (int i = 0; i < 3; ++i) cpSpaceStep(space, kStep);
    }
};

void BM_FrameBareChipmunk(benchmark::State& state) {
    BareScreen screen;
    for (int i = 0; i < 60; ++i) screen.runFrame();
    for (auto _ : state) screen.runFrame();
}
BENCHMARK(BM_FrameBareChipmunk);

}  // namespace

BENCHMARK_MAIN();
