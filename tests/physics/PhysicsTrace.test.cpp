// A world's traffic with Chipmunk recorded frame by frame and replayed on bare Chipmunk (the
// benchmark anchor): the replay must step the same contacts the world stepped.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ChipmunkReplay.h"
#include "PhysicsFixture.h"
#include "SpaceDump.h"
#include "core/Node.h"

namespace kbtest {
namespace {

class PhysicsTrace : public PhysicsFixture {};

TEST_F(PhysicsTrace, ReplayStepsTheSameContactsAsTheWorldThatWasDriven) {
    std::ostringstream text;
    kbbench::SpaceTrace trace(text);
    world->setObserver(&trace);
    kb::Node* floor = addBox({0, 0}, {400, 20}, false);
    kb::Node* box = addBox({0, 60}, {20, 20}, true);
    kb::Node* late = nullptr;
    for (int frame = 0; frame < 150; ++frame) {
        trace.frame(frame);
        if (frame == 25) box->getPhysicsBody()->setVelocity({0, 500});  // thrown up, lands again
        if (frame == 60) floor->setPosition({600, 0});              // a static body moved (re-indexed): the box falls
        if (frame == 70) late = addBox({600, 80}, {20, 20}, true);  // joins and lands on the moved floor
        if (frame == 120) late->removeFromParent();                 // leaves
        frames(1);
    }
    trace.finish();
    world->setObserver(nullptr);

    kbanchor::ChipmunkTraceReplay bare = kbanchor::replayChipmunkTrace(text.str());
    ASSERT_EQ(bare.error, "");
    EXPECT_EQ(bare.frameMicros.size(), 150u);
    EXPECT_EQ(bare.steps, trace.steps);
    EXPECT_EQ(bare.bodies, 3);
    // the box on the floor, again after the throw, the late box on the moved floor
    EXPECT_GE(trace.begins, 3u);
    EXPECT_EQ(bare.begins, trace.begins);
    EXPECT_EQ(bare.collisions, trace.collisions);
}

TEST(PhysicsTraceReplay, MalformedTracesAreRefusedWithAReason) {
    const struct {
        const char* trace;
        const char* error;
    } cases[] = {
        {"frame 0\nshape s 1 1 0 0 0 1 1 0 0 1 0 0\n", "a shape outside an add in the trace"},
        {"frame 0\nwobble 3\n", "an unknown line \"wobble\" in the trace"},
        {"frame 0\nplace 0 1 2\n", "a malformed \"place\" line in the trace"},
        {"frame 0\nadd 0 d 0 0 0 0 0 0 1 0 1 0 0\nshape q 1 1 0 0 0 1 1\n", "an unknown shape in the trace"},
    };
    for (const auto& c : cases) EXPECT_EQ(kbanchor::replayChipmunkTrace(c.trace).error, c.error) << c.trace;
}

}  // namespace
}  // namespace kbtest
