#include "physics/ChipmunkFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace cm = kb::chipmunk;

struct Seen {
    int swapped = 0, unswapped = 0, mismatches = 0;
};

// Holds every in-place read of an arbiter to Chipmunk's own getters, and counts the orders seen.
cpBool checkArbiter(cpArbiter* arb, cpSpace*, void* data) {
    auto* seen = static_cast<Seen*>(data);
    CP_ARBITER_GET_SHAPES(arb, a, b);
    cpArbiterSetUserData(arb, a);
    const bool same = cm::shapeA(arb) == a && cm::shapeB(arb) == b && cm::userData(arb) == a &&
                      cm::userData(cm::shapeA(arb)) == cpShapeGetUserData(a) &&
                      cm::userData(cm::shapeB(arb)) == cpShapeGetUserData(b);
    if (!same) ++seen->mismatches;
    // A segment sorts before a box inside Chipmunk: the (box, segment) handler sees them swapped.
    if (cpShapeGetCollisionType(a) == 1) ++seen->swapped;
    else ++seen->unswapped;
    return cpTrue;
}

// The struct layout the reads go through is the linked library's: a header of another Chipmunk
// than the one loaded would read the wrong members.
TEST(ChipmunkFields, ReadWhatTheLibrarysGettersReturn) {
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, -500));
    Seen seen;
    cpCollisionHandler* handler = cpSpaceAddCollisionHandler(space, 1, 2);
    handler->beginFunc = checkArbiter;
    handler->userData = &seen;
    cpCollisionHandler* fallback = cpSpaceAddDefaultCollisionHandler(space);
    fallback->beginFunc = checkArbiter;
    fallback->userData = &seen;

    cpShape* floor =
        cpSpaceAddShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-200, 0), cpv(200, 0), 1));
    cpShapeSetCollisionType(floor, 2);
    cpShapeSetUserData(floor, floor);
    std::vector<cpBody*> boxes;
    for (int i = 0; i < 2; ++i) {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForBox(1, 10, 10)));
        cpBodySetPosition(body, cpv(-50 + 100 * i, 20));
        cpBodySetAngularVelocity(body, 0.5 + i);
        cpShape* box = cpSpaceAddShape(space, cpBoxShapeNew(body, 10, 10, 0));
        cpShapeSetCollisionType(box, i == 0 ? 1 : 3);  // the second meets the floor through the default handler
        cpShapeSetUserData(box, body);
        boxes.push_back(body);
    }
    for (int step = 0; step < 60; ++step) {
        cpSpaceStep(space, 1.0 / 180);
        for (cpBody* body : boxes) {
            const cpVect p = cm::position(body), q = cpBodyGetPosition(body);
            ASSERT_EQ(p.x, q.x);
            ASSERT_EQ(p.y, q.y);
            ASSERT_EQ(cm::angle(body), cpBodyGetAngle(body));
            const cpVect v = cm::velocity(body), w = cpBodyGetVelocity(body);
            ASSERT_EQ(v.x, w.x);
            ASSERT_EQ(v.y, w.y);
            ASSERT_EQ(cm::angularVelocity(body), cpBodyGetAngularVelocity(body));
        }
    }
    EXPECT_NE(cpBodyGetAngle(boxes[0]), 0);
    EXPECT_EQ(seen.mismatches, 0);
    EXPECT_GE(seen.swapped, 1);
    EXPECT_GE(seen.unswapped, 1);

    cpSpaceRemoveShape(space, floor);
    cpShapeFree(floor);
    for (cpBody* body : boxes) {
        cpShape* box = nullptr;
        cpBodyEachShape(
            body, [](cpBody*, cpShape* s, void* out) { *static_cast<cpShape**>(out) = s; }, &box);
        cpSpaceRemoveShape(space, box);
        cpShapeFree(box);
        cpSpaceRemoveBody(space, body);
        cpBodyFree(body);
    }
    cpSpaceFree(space);
}

}  // namespace
