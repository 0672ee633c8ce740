#include <gtest/gtest.h>

#include "SkeletonFixtures.h"
#include "skeleton/AnimationClip.h"
#include "skeleton/Skeleton.h"

namespace {

using kb::Skeleton;

// Poses a fresh skeleton of the fixture with one animation at one time.
struct Posed {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    Skeleton skeleton{data.get()};
    void at(const char* animation, float time) {
        skeleton.setToSetupPose();
        data->findAnimation(animation)->apply(skeleton, time);
        skeleton.updateWorldTransform();
    }
    const kb::Bone& bone(const char* name) { return *skeleton.findBone(name); }
};

TEST(AnimationClipTest, SetupPoseWorldTransforms) {
    Posed p;
    p.skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(p.bone("body").worldX, 10);
    EXPECT_FLOAT_EQ(p.bone("body").worldY, 0);
    // arm sits 20 along body and is turned a quarter counter-clockwise.
    EXPECT_FLOAT_EQ(p.bone("arm").worldX, 30);
    EXPECT_NEAR(p.bone("arm").getWorldRotation(), 90, 1e-4);
    EXPECT_NEAR(p.bone("arm").localToWorld({1, 0}).y, 1, 1e-5);
}

TEST(AnimationClipTest, RotateTranslateScaleAtTheKeysAndHalfway) {
    struct Case {
        float time, rotation, x, y, scaleX, scaleY;
    };
    // Translation adds to the setup position (10, 0); scale multiplies the setup scale.
    const Case cases[] = {
        {0.0f, 0, 10, 0, 1, 1},
        {0.5f, 45, 15, 10, 1.5f, 2},
        {1.0f, 90, 20, 20, 2, 3},
        {2.0f, 90, 20, 20, 2, 3},  // past the last key it holds
    };
    for (const Case& c : cases) {
        Posed p;
        p.at("move", c.time);
        const kb::Bone& body = p.bone("body");
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(body.rotation, c.rotation, 1e-4);
        EXPECT_NEAR(body.worldX, c.x, 1e-4);
        EXPECT_NEAR(body.worldY, c.y, 1e-4);
        EXPECT_NEAR(body.getWorldScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(body.getWorldScaleY(), c.scaleY, 1e-4);
        // The child follows: 20 along body's scaled, rotated x axis.
        float r = kb::degreesToRadians(c.rotation);
        EXPECT_NEAR(p.bone("arm").worldX, c.x + 20 * c.scaleX * std::cos(r), 1e-3);
        EXPECT_NEAR(p.bone("arm").worldY, c.y + 20 * c.scaleX * std::sin(r), 1e-3);
    }
}

TEST(AnimationClipTest, SteppedLinearAndBezierCurves) {
    struct Case {
        const char* animation;
        float time, rotation;
    };
    const Case cases[] = {
        {"move", 0.25f, 22.5f}, {"steps", 0.25f, 0},       {"steps", 0.999f, 0},       {"steps", 1.0f, 90},
        {"ease", 0.5f, 11.25f}, {"easeOld", 0.5f, 11.25f}, {"ease", 0.25f, 90.f / 64}, {"ease", 1.0f, 90},
    };
    for (const Case& c : cases) {
        Posed p;
        p.at(c.animation, c.time);
        EXPECT_NEAR(p.bone("body").rotation, c.rotation, 0.02) << c.animation << " at " << c.time;
    }
}

TEST(AnimationClipTest, RotationTakesTheShortWayRound) {
    Posed p;
    p.at("wrap", 0.5f);  // 170 → -170 passes through 180, not through 0
    EXPECT_NEAR(std::fmod(p.bone("body").rotation + 360.f, 360.f), 180, 1e-3);
}

TEST(AnimationClipTest, AttachmentColourAndDrawOrderTimelines) {
    Posed p;
    int arm = p.data->findSlotIndex("armSlot");
    p.at("blink", 0.25f);  // before the first key: the setup attachment
    EXPECT_EQ(p.skeleton.getSlots()[arm].attachmentName, "arm");
    EXPECT_NE(p.skeleton.getSlots()[arm].attachment, nullptr);
    p.at("blink", 0.5f);
    EXPECT_EQ(p.skeleton.getSlots()[arm].attachment, nullptr);
    p.at("blink", 1.0f);
    EXPECT_EQ(p.skeleton.getSlots()[arm].attachmentName, "arm");

    p.at("fade", 0.5f);
    EXPECT_NEAR(p.skeleton.getSlots()[arm].color.g, 0.5f, 1e-5);
    EXPECT_NEAR(p.skeleton.getSlots()[arm].color.a, 0.5f, 1e-5);

    using Order = std::vector<int>;
    p.at("swap", 0.25f);
    EXPECT_EQ(p.skeleton.getDrawOrder(), (Order{0, 1, 2}));
    p.at("swap", 0.5f);  // bodySlot moves one place back, the others keep their order
    EXPECT_EQ(p.skeleton.getDrawOrder(), (Order{1, 0, 2}));
    p.at("swap", 1.0f);  // a key without offsets is the setup order
    EXPECT_EQ(p.skeleton.getDrawOrder(), (Order{0, 1, 2}));
}

TEST(AnimationClipTest, SkinSwitchResolvesAttachmentsByName) {
    Posed p;
    int body = p.data->findSlotIndex("bodySlot");
    int arm = p.data->findSlotIndex("armSlot");
    p.skeleton.setSkin(p.data->getDefaultSkin());
    EXPECT_EQ(p.skeleton.getSlots()[body].attachment->region->name, "body");
    ASSERT_TRUE(p.skeleton.setSkin("skin_2"));
    EXPECT_EQ(p.skeleton.getSlots()[body].attachment->region->name, "body2");
    // Not in skin_2: the default skin's attachment is used.
    EXPECT_EQ(p.skeleton.getSlots()[arm].attachment->region->name, "arm");
    // An attachment timeline keying the slot finds the current skin's version too.
    p.skeleton.setAttachment(body, "");
    p.skeleton.setAttachment(body, "body");
    EXPECT_EQ(p.skeleton.getSlots()[body].attachment->region->name, "body2");
    EXPECT_FALSE(p.skeleton.setSkin("skin_9"));
    EXPECT_EQ(p.skeleton.getSkin()->getName(), "skin_2");
}

}  // namespace

namespace {

// The lookup table must give what a full search along the curve gives, for gentle, steep, flat
// and overshooting control points, at key fractions and between table entries.
TEST(AnimationClipTest, PreparedBezierCurvesMatchTheFullSearch) {
    struct Controls {
        float cx1, cy1, cx2, cy2;
    };
    const Controls curves[] = {
        {0.25f, 0.1f, 0.25f, 1},    // ease
        {0, 1, 0, 1},               // vertical start: x grows as t² near 0
        {1, 0, 1, 0},               // flat in the middle
        {0.42f, 0, 0.58f, 1},       // ease-in-out
        {0.3f, -0.5f, 0.7f, 1.5f},  // overshoots both ends
        {-0.2f, 0, 1.3f, 1},        // controls outside 0..1 in time are clamped
    };
    for (const Controls& c : curves) {
        kb::TimelineCurve full;
        full.type = kb::TimelineCurve::BEZIER;
        full.cx1 = c.cx1, full.cy1 = c.cy1, full.cx2 = c.cx2, full.cy2 = c.cy2;
        kb::TimelineCurve table = full;
        table.prepare();
        ASSERT_TRUE(table.prepared);
        ASSERT_FALSE(full.prepared);
        for (int i = 0; i <= 1000; ++i) {
            float f = i / 1000.0f;
            ASSERT_NEAR(table.apply(f), full.apply(f), 2e-5f)
                << c.cx1 << "," << c.cy1 << "," << c.cx2 << "," << c.cy2 << " at " << f;
        }
        EXPECT_EQ(table.apply(0), 0);
        EXPECT_EQ(table.apply(1), 1);
    }
    kb::TimelineCurve linear;
    linear.prepare();
    EXPECT_FALSE(linear.prepared);
    EXPECT_FLOAT_EQ(linear.apply(0.3f), 0.3f);
}

}  // namespace
