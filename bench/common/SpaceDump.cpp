#include "SpaceDump.h"

#include <chipmunk.h>

#include <cmath>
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

}  // namespace kbbench
