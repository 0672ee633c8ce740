/*
 * Checks what SkeletonJson makes of fixture and inline JSON: bones, slots, skins, animations and
 * curves, the effect of scale, and how unsupported or broken input is reported. Tests that need
 * atlas regions go through sktest::makeData, while inputs that must fail use a reader with a null
 * atlas. Where log output matters, a LogCapture is opened before the read so that its lines belong
 * to that read alone.
 */
#include <gtest/gtest.h>

#include "SkeletonFixtures.h"
#include "TestEnvironment.h"
#include "skeleton/SkeletonJson.h"

namespace {

using kb::SkeletonData;
using kb::SkeletonJson;

TEST(SkeletonJsonTest, ReadsBonesSlotsSkinsAndAnimations) {
    kb::RefPtr<SkeletonData> data = sktest::makeData();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->getBones().size(), 3u);
    const kb::BoneData* arm = data->findBone("arm");
    ASSERT_NE(arm, nullptr);
    // The parent is stored as an index into the bone list, so it is compared with findBoneIndex
    // and not with a pointer.
    EXPECT_EQ(arm->parent, data->findBoneIndex("body"));
    EXPECT_FLOAT_EQ(arm->x, 20);
    EXPECT_FLOAT_EQ(arm->rotation, 90);
    EXPECT_FLOAT_EQ(arm->scaleX, 1);

    ASSERT_EQ(data->getSlots().size(), 3u);
    const kb::SlotData* armSlot = data->findSlot("armSlot");
    ASSERT_NE(armSlot, nullptr);
    EXPECT_EQ(armSlot->attachmentName, "arm");
    EXPECT_FLOAT_EQ(armSlot->color.r, 1);
    EXPECT_FLOAT_EQ(armSlot->color.g, 0);
    // The fixture colour is ff000080: alpha 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(armSlot->color.a, 128 / 255.f, 1e-6);
    // hatSlot has no "attachment" key, which must read as an empty name.
    EXPECT_EQ(data->findSlot("hatSlot")->attachmentName, "");

    ASSERT_NE(data->getDefaultSkin(), nullptr);
    const kb::Skin* skin2 = data->findSkin("skin_2");
    ASSERT_NE(skin2, nullptr);
    // The lookup uses the attachment's key "body", although its "path" sends it to the region
    // "body2".
    const kb::RegionAttachment* body2 = skin2->getAttachment(data->findSlotIndex("bodySlot"), "body");
    ASSERT_NE(body2, nullptr);
    EXPECT_EQ(body2->path, "body2");
    // Pointer equality: the attachment must refer to the atlas's own region, not to an equal copy.
    EXPECT_EQ(body2->region, data->getAtlas()->findRegion("body2"));
    EXPECT_NE(body2->texture, nullptr);

    const kb::AnimationClip* move = data->findAnimation("move");
    ASSERT_NE(move, nullptr);
    EXPECT_FLOAT_EQ(move->getDuration(), 1);
    // "move" animates one bone with rotate, translate and scale, and each kind becomes its own
    // timeline.
    EXPECT_EQ(move->boneTimelines.size(), 3u);
    EXPECT_FLOAT_EQ(data->findAnimation("short")->getDuration(), 0.5f);
    EXPECT_EQ(data->findAnimation("walk"), nullptr);
}

TEST(SkeletonJsonTest, ScaleAppliesToPositionsAndSizesNotToAnglesOrFactors) {
    kb::RefPtr<SkeletonData> data = sktest::makeData(0.25f);
    ASSERT_TRUE(data);
    const kb::BoneData* body = data->findBone("body");
    // Distances shrink by the factor 0.25: x 10 becomes 2.5 and length 20 becomes 5, while the
    // arm's 90 degrees stay.
    EXPECT_FLOAT_EQ(body->x, 2.5f);
    EXPECT_FLOAT_EQ(body->length, 5);
    EXPECT_FLOAT_EQ(data->findBone("arm")->rotation, 90);
    // Slot 0 is bodySlot, the first entry in the fixture's slot list.
    const kb::RegionAttachment* att = data->getDefaultSkin()->getAttachment(0, "body");
    EXPECT_FLOAT_EQ(att->x, 2.5f);
    EXPECT_FLOAT_EQ(att->width, 5);
    EXPECT_FLOAT_EQ(att->height, 2.5f);
    const kb::AnimationClip* move = data->findAnimation("move");
    for (const kb::BoneTimeline& tl : move->boneTimelines) {
        // Values of the second key at scale 0.25: translate y is 20 * 0.25 = 5, while scale y
        // stays 3 and the angle stays 90.
        float expected = tl.kind == kb::BoneTimeline::TRANSLATE ? 5.f : tl.kind == kb::BoneTimeline::SCALE ? 3.f : 90.f;
        // A rotate timeline keeps its angle in x; for the other two kinds y is checked, because it
        // differs from x in the fixture.
        EXPECT_FLOAT_EQ(tl.kind == kb::BoneTimeline::ROTATE ? tl.values[1].x : tl.values[1].y, expected);
    }
}

TEST(SkeletonJsonTest, OlderObjectFormOfSkinsReadsTheSame) {
    // Here "skins" is an object keyed by skin name with the slots directly below it, where the
    // fixture has an array of skins with an "attachments" object each.
    const char* json = R"({
"bones": [{"name": "root"}, {"name": "body", "parent": "root", "x": 10}],
"slots": [{"name": "bodySlot", "bone": "body", "attachment": "body"}],
"skins": {
  "default": {"bodySlot": {"body": {"x": 10, "width": 20, "height": 10}}},
  "skin_2": {"bodySlot": {"body": {"name": "body2", "x": 10, "width": 20, "height": 10}}}
}})";
    kb::RefPtr<SkeletonData> data = sktest::makeData(1, json);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->getSkins().size(), 2u);
    const kb::RegionAttachment* def = data->getDefaultSkin()->getAttachment(0, "body");
    const kb::RegionAttachment* alt = data->findSkin("skin_2")->getAttachment(0, "body");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(def->region->name, "body");
    EXPECT_EQ(alt->region->name, "body2");  // "name" names the region when there is no "path"
}

TEST(SkeletonJsonTest, CurvesInEitherFormAndDefaults) {
    kb::RefPtr<SkeletonData> data = sktest::makeData();
    // Looks at the first timeline only. That is enough: "steps", "ease" and "easeOld" have just
    // one, and none of the three in "move" names a curve, so their order doesn't matter.
    auto firstCurve = [&](const char* name) { return data->findAnimation(name)->boneTimelines[0].keys.curves[0]; };
    EXPECT_EQ(firstCurve("move").type, kb::TimelineCurve::LINEAR);
    EXPECT_EQ(firstCurve("steps").type, kb::TimelineCurve::STEPPED);
    // "ease" spells the control points as "curve", "c2", "c3" and "c4", "easeOld" as an array of
    // four numbers; both must give (0.333333, 0) and (0.666667, 0).
    for (const char* name : {"ease", "easeOld"}) {
        kb::TimelineCurve c = firstCurve(name);
        EXPECT_EQ(c.type, kb::TimelineCurve::BEZIER) << name;
        EXPECT_FLOAT_EQ(c.cx1, 0.333333f) << name;
        EXPECT_FLOAT_EQ(c.cy1, 0) << name;
        EXPECT_FLOAT_EQ(c.cx2, 0.666667f) << name;
        EXPECT_FLOAT_EQ(c.cy2, 0) << name;
    }
}

TEST(SkeletonJsonTest, UnsupportedFeaturesAreSkippedWithOneLine) {
    const char* json = R"({
"bones": [{"name": "root"}, {"name": "b", "parent": "root", "transform": "noScale"}],
"slots": [{"name": "s", "bone": "b", "attachment": "box"}, {"name": "t", "bone": "b", "attachment": "body"}],
"ik": [{"name": "leg", "bones": ["b"], "target": "root"}],
"events": {"step": {}},
"skins": [{"name": "default", "attachments": {
  "s": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0,0,1,0,1,1]},
        "m": {"type": "mesh", "uvs": [], "triangles": [], "vertices": []}},
  "t": {"body": {"width": 20, "height": 10}}
}}],
"animations": {"a": {
  "events": [{"time": 0.2, "name": "step"}],
  "deform": {},
  "bones": {"b": {"shear": [{"time": 0}], "rotate": [{"time": 0.5, "angle": 5}]}}
}}})";
    kbtest::LogCapture log;
    kb::RefPtr<SkeletonData> data = sktest::makeData(1, json);
    ASSERT_TRUE(data);
    // Seven different unsupported things are in the input, yet they must share a single log line
    // that names each of them.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    for (const char* what : {"boundingbox", "mesh", "ik", "events", "deform", "shear", "noScale"})
        EXPECT_NE(line.find(what), std::string::npos) << what << " in " << line;
    // What is supported is still read.
    EXPECT_EQ(data->getDefaultSkin()->getAttachmentCount(), 1u);
    // The rotate key at 0.5 is the latest time in the clip, so it gives the duration.
    EXPECT_FLOAT_EQ(data->findAnimation("a")->getDuration(), 0.5f);
}

TEST(SkeletonJsonTest, BrokenSkeletonsAreNullWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"bones\": [", "JSON error"},
        {"[1, 2]", "not an object"},
        {"{\"slots\": []}", "no bones"},
        {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "missing"}]})", "parent missing"},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nope"}]})", "bone nope"},
        {R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "twice"},
    };
    for (const Case& c : cases) {
        kbtest::LogCapture log;
        // A null atlas is enough because none of the cases has skins. Reader and capture are new
        // for each case, so neither an error nor a log line carries over from the one before.
        SkeletonJson reader(nullptr);
        EXPECT_EQ(reader.readSkeletonData(c.json, "bad.json"), nullptr) << c.json;
        EXPECT_NE(reader.getError().find(c.reason), std::string::npos) << reader.getError();
        EXPECT_EQ(log.lines().size(), 1u) << c.json;
    }
    // Nested deep enough to overflow a recursive parser: refused before parsing.
    const std::string deep = "{\"bones\": " + std::string(300000, '[') + std::string(300000, ']') + "}";
    kbtest::LogCapture log;
    SkeletonJson reader(nullptr);
    EXPECT_EQ(reader.readSkeletonData(deep, "deep.json"), nullptr);
    // The brackets balance, so the text is well-formed JSON and the error has to name the depth,
    // not the syntax.
    EXPECT_NE(reader.getError().find("nested deeper than"), std::string::npos) << reader.getError();
}

TEST(SkeletonJsonTest, MissingFileAndMissingRegions) {
    {
        // Each half has its own block so that the first capture has put the previous log sink back
        // before the second one starts.
        kbtest::LogCapture log;
        SkeletonJson reader(nullptr);
        EXPECT_EQ(reader.readSkeletonDataFile("spine/none/none.json"), nullptr);
        EXPECT_FALSE(reader.getError().empty());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    {
        const char* json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "x"}],
                               "skins": [{"name": "default", "attachments": {"s": {"x": {"path": "ghost"}}}}]})";
        kbtest::LogCapture log;
        kb::RefPtr<SkeletonData> data = sktest::makeData(1, json);
        // A region missing from the atlas doesn't fail the read: the log names it and the
        // attachment stays in the skin with a null region, which users of the skin have to expect.
        ASSERT_TRUE(data);
        EXPECT_TRUE(log.contains("ghost"));
        EXPECT_EQ(data->getDefaultSkin()->getAttachment(0, "x")->region, nullptr);
    }
}

}  // namespace
