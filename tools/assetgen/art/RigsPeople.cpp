/*
 * Builds the skeletons of the ninja and master figures in code. A body routine adds bones and
 * slots to a Rig, then the calling function keys animations against those names and returns a copy
 * of the skeleton. The body has to come first, because later steps look up what it created, and
 * moving a joint there affects all the figures that share it. Angles are degrees counter-clockwise
 * from the setup pose; a limb hangs down at 0, so 90 points it forward and 180 straight up.
 */
#include "RigKit.h"

namespace artgen::rigs {

// --- people -------------------------------------------------------------------------------

// The ninja body shared by the hero, the three finish ninjas and the kicked-away hero:
// root at the feet, hip 13 pt up, facing +x.
static void ninjaBody(Rig& r) {
    r.bone("root", "", 0, 0);
    r.bone("spin", "root", 0, 21);  // the body's middle: flips and tumbles turn about it
    r.bone("hip", "spin", 0, -8);
    r.bone("torso", "hip", 0, 0);
    r.bone("head", "torso", 0, 11);
    r.bone("tail", "head", -8, 11);
    r.bone("arm_back", "torso", -2, 10);
    r.bone("arm_front", "torso", 2, 10);
    r.bone("leg_back", "hip", -2.5, 1);
    r.bone("leg_front", "hip", 2.5, 1);
    r.bone("sword", "torso", -3, 7);
    // Slots are drawn in the order they are added, so the back limbs come first and the front arm
    // ends up over the body. The negative y hangs the picture below its bone, which makes a limb
    // turn about the shoulder or hip instead of its own middle.
    r.slot("arm_back", "arm_back", "arm", 0, -5).rotation = 0;
    r.slot("leg_back", "leg_back", "leg", 0.5, -6.5);
    r.slot("sword", "sword", "sword", 0, 0, 35);
    r.slot("torso", "torso", "torso", 0, 5.5);
    r.slot("leg_front", "leg_front", "leg", 0.5, -6.5);
    r.slot("tail", "tail", "tail", -5, -1);
    r.slot("head", "head", "head", 1.5, 8.5);
    r.slot("arm_front", "arm_front", "arm", 0, -5);
    for (SkSlot& s : r.sk.slots)
        if (s.name == "arm_back" || s.name == "leg_back") s.color = kBack;
}

static void heroAnimations(Rig& r) {
    {
        SkAnimation& a = r.anim("idle");
        rot(a, "torso", {{0, 0}, {0.6, 2}, {1.2, 0}});
        rot(a, "head", {{0, 0}, {0.6, -3}, {1.2, 0}});
        move(a, "hip", {{0, 0, 0}, {0.6, 0, -0.6}, {1.2, 0, 0}});
        rot(a, "arm_front", {{0, 6}, {0.6, 10}, {1.2, 6}});
        rot(a, "arm_back", {{0, -6}, {0.6, -10}, {1.2, -6}});
        rot(a, "tail", {{0, -5}, {0.6, 8}, {1.2, -5}});
    }
    {
        SkAnimation& a = r.anim("run");
        // Legs swing +-32 degrees so a foot stays near the ground; the hip dips as they spread.
        rot(a, "leg_front", {{0, 32}, {0.2, -32}, {0.4, 32}});
        rot(a, "leg_back", {{0, -32}, {0.2, 32}, {0.4, -32}});
        rot(a, "arm_front", {{0, -50}, {0.2, 45}, {0.4, -50}});
        rot(a, "arm_back", {{0, 45}, {0.2, -50}, {0.4, 45}});
        rot(a, "torso", {{0, -14}, {0.1, -10}, {0.2, -14}, {0.3, -10}, {0.4, -14}});
        rot(a, "head", {{0, 8}, {0.2, 5}, {0.4, 8}});
        // Two bobs per 0.4 s cycle, one for each step: lowest at 0, 0.2 and 0.4 where the legs are
        // widest apart, highest as they pass.
        move(a, "hip", {{0, 0, -1.2}, {0.1, 0, 0.8}, {0.2, 0, -1.2}, {0.3, 0, 0.8}, {0.4, 0, -1.2}});
        rot(a, "tail", {{0, 10}, {0.1, -12}, {0.2, 10}, {0.3, -12}, {0.4, 10}});
    }
    {
        SkAnimation& a = r.anim("jump");
        move(a, "hip", {{0, 0, -2.5}, {0.1, 0, 1}, {0.35, 0, 1}});
        rot(a, "leg_front", {{0, 30}, {0.1, -10}, {0.35, 55}});
        rot(a, "leg_back", {{0, -20}, {0.1, -25}, {0.35, -10}});
        rot(a, "arm_front", {{0, -30}, {0.1, 150}, {0.35, 140}});
        rot(a, "arm_back", {{0, 30}, {0.1, -150}, {0.35, -130}});
        rot(a, "torso", {{0, -15}, {0.1, 0}, {0.35, -6}});
        rot(a, "tail", {{0, 0}, {0.35, -30}});
    }
    {
        SkAnimation& a = r.anim("jump_2");
        // One full forward somersault in 0.4 s. Keys are 90 degrees apart because playback takes
        // the shorter way between two rotation keys; the empty curve keeps the speed even across
        // them.
        rot(a, "spin", {{0, 0}, {0.1, -90}, {0.2, -180}, {0.3, -270}, {0.4, -360}}, "");
        move(a, "hip", {{0, 0, 2}, {0.2, 0, 6}, {0.45, 0, 1}});
        // The limbs stay tucked until 0.35 and open by 0.45 into the last pose of "jump", with
        // torso, tail and hip matching too, so change the two endings together.
        rot(a, "leg_front", {{0, 95}, {0.35, 95}, {0.45, 55}});
        rot(a, "leg_back", {{0, 75}, {0.35, 75}, {0.45, -10}});
        rot(a, "arm_front", {{0, 60}, {0.35, 60}, {0.45, 140}});
        rot(a, "arm_back", {{0, 40}, {0.35, 40}, {0.45, -130}});
        rot(a, "torso", {{0, -20}, {0.35, -20}, {0.45, -6}});
        rot(a, "tail", {{0, 30}, {0.2, -30}, {0.45, -30}});
    }
    {
        SkAnimation& a = r.anim("falling");
        rot(a, "arm_front", {{0, 155}, {0.25, 170}, {0.5, 155}});
        rot(a, "arm_back", {{0, -160}, {0.25, -145}, {0.5, -160}});
        rot(a, "leg_front", {{0, 25}, {0.25, 15}, {0.5, 25}});
        rot(a, "leg_back", {{0, -20}, {0.25, -10}, {0.5, -20}});
        rot(a, "tail", {{0, 60}, {0.25, 75}, {0.5, 60}});
        rot(a, "torso", {{0, 4}, {0.5, 4}});
        rot(a, "head", {{0, -8}, {0.5, -8}});
    }
    {
        SkAnimation& a = r.anim("climb");
        // Clinging to a wall on his right, sliding down: hands and one foot on the wall.
        rot(a, "torso", {{0, 10}, {0.4, 10}});
        rot(a, "head", {{0, -6}, {0.2, -3}, {0.4, -6}});
        rot(a, "arm_front", {{0, 165}, {0.2, 160}, {0.4, 165}});
        rot(a, "arm_back", {{0, 125}, {0.2, 130}, {0.4, 125}});
        rot(a, "leg_front", {{0, 75}, {0.4, 75}});
        rot(a, "leg_back", {{0, 20}, {0.4, 20}});
        move(a, "hip", {{0, 1.5, 0}, {0.2, 1.8, 0.4}, {0.4, 1.5, 0}});
        rot(a, "tail", {{0, 50}, {0.2, 65}, {0.4, 50}});
    }
    {
        SkAnimation& a = r.anim("stomp");
        // Straight down, feet first, arms up and the headband streaming above.
        rot(a, "leg_front", {{0, 5}, {0.1, 8}, {0.2, 5}});
        rot(a, "leg_back", {{0, -5}, {0.1, -8}, {0.2, -5}});
        rot(a, "arm_front", {{0, 165}, {0.1, 175}, {0.2, 165}});
        rot(a, "arm_back", {{0, -165}, {0.1, -175}, {0.2, -165}});
        rot(a, "torso", {{0, 0}, {0.2, 0}});
        rot(a, "tail", {{0, -80}, {0.1, -95}, {0.2, -80}});
        move(a, "hip", {{0, 0, 1}, {0.1, 0, 2}, {0.2, 0, 1}});
        scale(a, "root", {{0, 0.92, 1.1}, {0.2, 0.92, 1.1}});
        // The show key names an attachment, so it is added only when that picture has been
        // registered.
        if (r.sk.findRegion("skin_1/speedlines")) {
            show(a, "trail", {{0, "speedlines"}});
            color(a, "trail", {{0, "ffffffff"}, {0.1, "ffffff90"}, {0.2, "ffffffff"}});
        }
    }
}

Skeleton hero() {
    Rig r("jack/tavrino", "ninja", "hero_skin_1");
    r.prefix = "skin_1/";
    ninjaBody(r);
    r.slot("trail", "spin", "speedlines", 0, 30);
    // r.slot has just appended the trail, so back() is that slot. An empty attachment hides it in
    // the setup pose until "stomp" shows it.
    r.sk.slots.back().attachment = "";
    // The named skins carry the same attachments drawn in their own palettes; the default skin
    // is skin_1 so a skeleton shown without a skin still looks right.
    std::vector<SkAttachment> base = r.sk.skin("default").attachments;
    for (const char* skin : {"skin_1", "skin_2", "skin_3"}) {
        Rig parts("", "ninja", std::string("hero_") + skin);
        // Adding a skin can reallocate the skins vector, so a reference into the default skin
        // would dangle here; base is a copy for that reason. The reference s is fetched anew on
        // each pass and dropped before the next skin is added.
        SkSkin& s = r.sk.skin(skin);
        for (SkAttachment a : base) {
            // Drops the folder: "skin_1/head" gives "head". Without a slash, find returns npos and
            // npos + 1 wraps to 0, so the name is kept whole.
            std::string file = a.path.substr(a.path.find('/') + 1);
            a.name = file;
            a.path = std::string(skin) + "/" + file;
            r.sk.region(a.path, "skel/ninja/" + file + ".svg", parts.scope);
            s.attachments.push_back(a);
        }
    }
    // Slots and the default skin use the plain part names, which every skin supplies.
    for (SkSlot& slot : r.sk.slots) slot.attachment = slot.attachment.substr(slot.attachment.find('/') + 1);
    // Only the name is shortened; the path still leads into skin_1. Animations can then ask for
    // "speedlines" and get the picture of whichever skin is worn.
    for (SkAttachment& a : r.sk.skin("default").attachments) a.name = a.path.substr(a.path.find('/') + 1);
    // Comes after the loop above because "stomp" checks for the region skin_1/speedlines, which
    // must be registered by then.
    heroAnimations(r);
    return r.sk;
}

Skeleton finishNinja(const std::string& colour) {
    Rig r("jack/ninja_" + colour, "ninja", "ninja_" + colour);
    ninjaBody(r);
    SkAnimation& a = r.anim("clap");
    // The arms start 50 degrees apart, meet at about 89 degrees, straight ahead, and have crossed
    // by 10 at 0.15 s.
    rot(a, "arm_front", {{0, 60}, {0.15, 95}, {0.3, 60}});
    rot(a, "arm_back", {{0, 110}, {0.15, 85}, {0.3, 110}});
    move(a, "hip", {{0, 0, 0}, {0.15, 0, 1.5}, {0.3, 0, 0}});
    rot(a, "head", {{0, 0}, {0.15, 6}, {0.3, 0}});
    rot(a, "tail", {{0, 0}, {0.15, 15}, {0.3, 0}});
    return r.sk;
}

Skeleton kickedHero() {
    Rig r("jack/ostrane_fly", "ninja", "hero_skin_1");
    ninjaBody(r);
    SkAnimation& a = r.anim("kick");
    // Sent spinning up and away, shrinking into the distance within 1.2 s.
    // Quarter turns per key: a half turn between two keys could be read either way round.
    Keys tumble;
    // Thirteen keys from 0 to 1.2 s add up to -1080 degrees, three whole turns, ending together
    // with the flight below.
    for (int k = 0; k <= 12; ++k) tumble.push_back({k * 0.1, -90.0 * k});
    rot(a, "spin", tumble, "");
    // The root carries the flight and the shrinking while its child spin does the turning, so the
    // path stays straight and the tumble stays centred on the body.
    move(a, "root", {{0, 0, 0}, {1.2, 230, 150}}, "");
    scale(a, "root", {{0, 1.25, 1.25}, {1.2, 0.15, 0.15}}, "");
    rot(a, "arm_front", {{0, 160}, {1.2, 160}});
    rot(a, "arm_back", {{0, -160}, {1.2, -160}});
    rot(a, "leg_front", {{0, 40}, {1.2, 40}});
    rot(a, "leg_back", {{0, -40}, {1.2, -40}});
    color(a, "head", {{0, "ffffffff"}, {1.1, "ffffffff"}, {1.2, "ffffff00"}});
    return r.sk;
}

// Adds the master's bones and slots to an empty Rig. The staff hangs from the back arm and follows
// it; the robe is drawn over both legs. Bone order matters, since masterSatis reaches one bone by
// index.
static void masterBody(Rig& r) {
    r.bone("root", "", 0, 0);
    r.bone("hip", "root", 0, 11);
    r.bone("torso", "hip", 0, 0);
    r.bone("head", "torso", 1, 15);
    r.bone("arm_back", "torso", -3, 13);
    r.bone("arm_front", "torso", 3, 13);
    r.bone("leg_back", "hip", -3, 1);
    r.bone("leg_front", "hip", 3, 1);
    r.bone("staff", "arm_back", 0, -10);
    r.slot("staff", "staff", "staff", 0, 6);
    r.slot("arm_back", "arm_back", "arm", 0, -5.5);
    r.slot("leg_back", "leg_back", "leg", 0.5, -5.5);
    r.slot("leg_front", "leg_front", "leg", 0.5, -5.5);
    r.slot("torso", "torso", "robe", 0, 7.5);
    r.slot("head", "head", "head", 1, 9);
    r.slot("arm_front", "arm_front", "arm", 0, -5.5);
    for (SkSlot& s : r.sk.slots)
        if (s.name == "arm_back" || s.name == "leg_back") s.color = kBack;
}

Skeleton masterSatis() {
    Rig r("jack/master_satis", "master", "master");
    masterBody(r);
    // Setup pose: waiting, one hand on the staff, the other behind his back.
    r.sk.bones[5].rotation = -25;
    SkAnimation& a = r.anim("satisfaction");
    rot(a, "head", {{0, 0}, {0.2, -10}, {0.4, 0}, {0.6, -10}, {0.8, 0}});
    rot(a, "arm_front", {{0, 120}, {0.2, 135}, {0.4, 120}, {0.6, 135}, {0.8, 120}});
    move(a, "hip", {{0, 0, 0}, {0.2, 0, 1}, {0.4, 0, 0}, {0.6, 0, 1}, {0.8, 0, 0}});
    rot(a, "torso", {{0, -3}, {0.4, 3}, {0.8, -3}});
    return r.sk;
}

Skeleton masterKick() {
    Rig r("jack/master_morvath", "master", "master_angry");
    masterBody(r);
    SkAnimation& a = r.anim("kick");
    // Winds back to -35, swings to 105, just above level, by 0.3 s, stays high until 0.5 and ends
    // in the setup pose.
    rot(a, "leg_front", {{0, 0}, {0.15, -35}, {0.3, 105}, {0.5, 95}, {0.8, 0}});
    rot(a, "torso", {{0, 0}, {0.15, 8}, {0.3, 18}, {0.5, 15}, {0.8, 0}});
    rot(a, "arm_front", {{0, 0}, {0.15, -40}, {0.3, 60}, {0.8, 0}});
    rot(a, "head", {{0, 0}, {0.3, -10}, {0.8, 0}});
    move(a, "hip", {{0, 0, 0}, {0.3, -2, 1}, {0.8, 0, 0}});
    return r.sk;
}

}  // namespace artgen::rigs
