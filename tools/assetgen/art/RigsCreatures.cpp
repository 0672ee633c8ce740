/*
 * Builds the bonus and enemy skeletons from code. Each function makes a Rig, adds bones with
 * parents first, adds slots from back to front, keys the animations and returns a copy of the
 * skeleton. Bone keys are offsets from the setup pose and a child follows its parent, while colour
 * and attachment keys replace the slot's value. Each animation is filled before the next anim()
 * call, so no reference is held across one. buildRigs later adds keys at time 0 for properties
 * that only some animations touch.
 */
#include "RigKit.h"

namespace artgen::rigs {

// --- bonuses ------------------------------------------------------------------------------

Skeleton bonus(const std::string& name, const std::string& item) {
    // Both bonuses share the parts folder skel/bonus; name picks the palette section and item
    // picks the part shown in front of the glow.
    Rig r("spine/" + name + "/" + name, "bonus", name);
    r.bone("root", "", 0, 0);
    r.bone("glow", "root", 0, 0);
    r.bone("item", "root", 0, 0);
    r.slot("glow", "glow", "glow", 0, 0);
    r.slot("item", "item", item, 0, 0);
    SkAnimation& n = r.anim("nomal");
    move(n, "item", {{0, 0, -1.5}, {0.5, 0, 1.5}, {1.0, 0, -1.5}});
    rot(n, "item", {{0, -6}, {0.5, 6}, {1.0, -6}});
    scale(n, "glow", {{0, 0.85, 0.85}, {0.5, 1.05, 1.05}, {1.0, 0.85, 0.85}});
    // Ends a quarter turn from its start, so a loop is smooth only if the glow looks the same
    // after 90 degrees.
    rot(n, "glow", {{0, 0}, {0.5, 45}, {1.0, 90}}, "");
    SkAnimation& b = r.anim("bonus");
    move(b, "item", {{0, 0, 0}, {0.35, 0, 18}});
    scale(b, "item", {{0, 1, 1}, {0.1, 1.4, 1.4}, {0.35, 0.6, 0.6}});
    scale(b, "glow", {{0, 1, 1}, {0.35, 2.2, 2.2}});
    fade(b, {"item", "glow"}, 0.1, 0.35);
    return r.sk;
}

// --- enemies ------------------------------------------------------------------------------

Skeleton fly() {
    Rig r("spine/flies_poison/flies_poison", "fly", "fly");
    r.bone("root", "", 0, 0);
    r.bone("body", "root", 0, 0);
    r.bone("wing_back", "body", 2, 5);
    r.bone("wing_front", "body", 0, 5);
    // Both wings use one part. Order sets the depth: this slot comes before the body and is drawn
    // behind it, the front wing comes after.
    r.slot("wing_back", "wing_back", "wing", 4, 4, 20).scaleX = 1;
    r.slot("body", "body", "body", 0, 0);
    r.slot("wing_front", "wing_front", "wing", 3, 4, -10);
    for (SkSlot& s : r.sk.slots)
        if (s.name == "wing_back") s.color = "c8d8ffc0";
    SkAnimation& f = r.anim("flying");
    rot(f, "wing_front", {{0, 25}, {0.06, -25}, {0.12, 25}}, "");
    rot(f, "wing_back", {{0, -20}, {0.06, 25}, {0.12, -20}}, "");
    move(f, "body", {{0, 0, -1}, {0.3, 0, 1.5}, {0.6, 0, -1}});
    rot(f, "body", {{0, -4}, {0.3, 4}, {0.6, -4}});
    SkAnimation& d = r.anim("death");
    rot(d, "body", {{0, 0}, {0.5, 200}});
    move(d, "body", {{0, 0, 0}, {0.15, 0, 6}, {0.5, 0, -22}});
    rot(d, "wing_front", {{0, 40}, {0.5, 60}});
    fade(d, {"body", "wing_front", "wing_back"}, 0.2, 0.5);
    return r.sk;
}

Skeleton panda() {
    Rig r("spine/dummy_panda/dummy_panda", "panda", "panda");
    r.bone("root", "", 0, 0);
    r.bone("post", "root", 0, 0);
    r.bone("body", "post", 0, 18);
    r.bone("arm_back", "body", -9, 16);
    r.bone("arm_front", "body", 9, 16);
    r.bone("head", "body", 0, 23);
    r.bone("poof", "root", 0, 30);
    r.slot("post", "post", "post", 0, 11);
    r.slot("arm_back", "arm_back", "arm", -3, -3, 30);
    r.slot("arm_front", "arm_front", "arm", 3, -3, -30);
    r.slot("body", "body", "body", 0, 11);
    r.slot("head", "head", "head", 0, 9);
    r.slot("poof", "poof", "poof", 0, 0);
    // Empties the setup attachment of the slot just added, so the poof stays hidden until bum
    // names it.
    r.sk.slots.back().attachment = "";
    SkAnimation& i = r.anim("idle");
    rot(i, "body", {{0, -3}, {0.8, 3}, {1.6, -3}});
    // The head turns against the body: -3 + 2 and 3 - 4 both give -1, so it keeps its angle while
    // the body sways.
    rot(i, "head", {{0, 2}, {0.8, -4}, {1.6, 2}});
    rot(i, "arm_front", {{0, -5}, {0.8, 10}, {1.6, -5}});
    rot(i, "arm_back", {{0, 5}, {0.8, -10}, {1.6, 5}});
    SkAnimation& b = r.anim("bum");
    show(b, "poof", {{0, "poof"}});
    scale(b, "poof", {{0, 0.3, 0.3}, {0.25, 1.3, 1.3}, {0.6, 1.6, 1.6}});
    color(b, "poof", {{0, "ffffffff"}, {0.3, "ffffffff"}, {0.6, "ffffff00"}});
    // Offsets are in body space, so the shrinking body pulls them in: at 0.4 s the head is at (8,
    // 23 + 26) * 0.6 = (4.8, 29.4) from the body.
    move(b, "head", {{0, 0, 0}, {0.4, 8, 26}});
    rot(b, "head", {{0, 0}, {0.4, -160}});
    move(b, "arm_front", {{0, 0, 0}, {0.4, 18, 6}});
    move(b, "arm_back", {{0, 0, 0}, {0.4, -18, 6}});
    scale(b, "body", {{0, 1, 1}, {0.1, 1.2, 0.8}, {0.4, 0.6, 0.6}});
    fade(b, {"head", "body", "arm_front", "arm_back", "post"}, 0.15, 0.45);
    return r.sk;
}

Skeleton dog() {
    Rig r("spine/crazy_dog/crazy_dog", "dog", "dog");
    r.bone("root", "", 0, 0);
    r.bone("body", "root", 0, 13);
    r.bone("head", "body", -13, 4);
    r.bone("tail", "body", 13, 4);
    r.bone("leg_fb", "body", -8, -3);
    r.bone("leg_ff", "body", -5, -3);
    r.bone("leg_bb", "body", 6, -3);
    r.bone("leg_bf", "body", 9, -3);
    r.bone("fuse", "body", 4, 7);
    r.bone("fx", "root", 0, 14);
    r.slot("leg_fb", "leg_fb", "leg", 0, -4.5);
    r.slot("leg_bb", "leg_bb", "leg", 0, -4.5);
    r.slot("tail", "tail", "tail", 4, 2, 20);
    r.slot("body", "body", "body", 0, 0);
    r.slot("fuse", "fuse", "bomb", 0, 5);
    r.slot("leg_ff", "leg_ff", "leg", 0, -4.5);
    r.slot("leg_bf", "leg_bf", "leg", 0, -4.5);
    r.slot("head", "head", "head", -3, 3);
    r.attachment("head", "head_sleep", -3, 3);
    r.slot("fx", "fx", "zzz", -10, 14);
    r.attachment("fx", "boom", 0, 0);
    // fx is still the last slot here, because attachment() adds to the skin and not to the slots.
    r.sk.slots.back().attachment = "";
    for (SkSlot& s : r.sk.slots)
        if (s.name == "leg_fb" || s.name == "leg_bb") s.color = kBack;
    {
        SkAnimation& a = r.anim("idle");  // asleep, curled on the floor
        show(a, "head", {{0, "head_sleep"}});
        show(a, "fx", {{0, "zzz"}});
        move(a, "body", {{0, 0, -6}, {0.8, 0, -5.4}, {1.6, 0, -6}});
        // A leg hangs down from its bone, so -80 degrees swings its centre from (0, -4.5) to about
        // (-4.4, -0.8), forward towards the head; the hind legs use +80 to lie backwards.
        for (const char* leg : {"leg_fb", "leg_ff"}) rot(a, leg, {{0, -80}, {1.6, -80}});
        for (const char* leg : {"leg_bb", "leg_bf"}) rot(a, leg, {{0, 80}, {1.6, 80}});
        move(a, "fx", {{0, 0, 0}, {1.6, -3, 6}}, "");
        // Alpha is zero at both ends, which hides the jump back to the start of the drift.
        color(a, "fx", {{0, "ffffff00"}, {0.4, "ffffffff"}, {1.2, "ffffffff"}, {1.6, "ffffff00"}});
        rot(a, "tail", {{0, -30}, {1.6, -30}});
    }
    {
        SkAnimation& a = r.anim("open");  // wakes up, angry, and stands
        // The keys at time 0 repeat idle's sleeping pose so that the dog rises from where it lay;
        // the waking head replaces the sleeping one at 0.15 s.
        show(a, "head", {{0, "head_sleep"}, {0.15, "head"}});
        move(a, "body", {{0, 0, -6}, {0.3, 0, 2}, {0.5, 0, 0}});
        for (const char* leg : {"leg_fb", "leg_ff"}) rot(a, leg, {{0, -80}, {0.3, 0}});
        for (const char* leg : {"leg_bb", "leg_bf"}) rot(a, leg, {{0, 80}, {0.3, 0}});
        rot(a, "head", {{0, 0}, {0.2, -15}, {0.35, 10}, {0.5, 0}});
        rot(a, "tail", {{0, -30}, {0.3, 30}, {0.5, 20}});
        scale(a, "fuse", {{0, 1, 1}, {0.25, 1.3, 1.3}, {0.5, 1, 1}});
    }
    {
        SkAnimation& a = r.anim("run");
        // Diagonal pairs swing together, leg_ff with leg_bb and leg_fb with leg_bf, and the body
        // bounces twice in each 0.3 s stride.
        rot(a, "leg_ff", {{0, -40}, {0.15, 35}, {0.3, -40}});
        rot(a, "leg_fb", {{0, 35}, {0.15, -40}, {0.3, 35}});
        rot(a, "leg_bf", {{0, 35}, {0.15, -40}, {0.3, 35}});
        rot(a, "leg_bb", {{0, -40}, {0.15, 35}, {0.3, -40}});
        move(a, "body", {{0, 0, 0}, {0.075, 0, 1.5}, {0.15, 0, 0}, {0.225, 0, 1.5}, {0.3, 0, 0}});
        rot(a, "body", {{0, 3}, {0.15, -3}, {0.3, 3}});
        rot(a, "tail", {{0, 30}, {0.075, 50}, {0.15, 30}, {0.225, 50}, {0.3, 30}});
        scale(a, "fuse", {{0, 1, 1}, {0.075, 1.25, 1.25}, {0.15, 1, 1}, {0.225, 1.25, 1.25}, {0.3, 1, 1}});
    }
    {
        SkAnimation& a = r.anim("bum");  // the explosion
        // fx hangs from the root, so the boom keeps its own size while the body and its limbs
        // shrink to 0.2.
        show(a, "fx", {{0, "boom"}});
        scale(a, "fx", {{0, 0.2, 0.2}, {0.2, 1.5, 1.5}, {0.5, 1.8, 1.8}});
        rot(a, "fx", {{0, 0}, {0.5, 40}});
        color(a, "fx", {{0, "ffffffff"}, {0.3, "ffffffff"}, {0.5, "ffffff00"}});
        scale(a, "body", {{0, 1, 1}, {0.1, 1.3, 1.3}, {0.2, 0.2, 0.2}});
        fade(a, {"body", "head", "tail", "leg_ff", "leg_fb", "leg_bf", "leg_bb", "fuse"}, 0.05, 0.2);
    }
    {
        SkAnimation& a = r.anim("death");  // knocked flat, legs up, then gone
        // Turning the body by 180 degrees carries the legs up with it; the fade waits until 0.35
        // s, after the body has settled.
        rot(a, "body", {{0, 0}, {0.25, 180}});
        move(a, "body", {{0, 0, 0}, {0.15, 0, 10}, {0.3, 0, 4}});
        show(a, "head", {{0, "head_sleep"}});
        fade(a, {"body", "head", "tail", "leg_ff", "leg_fb", "leg_bf", "leg_bb", "fuse"}, 0.35, 0.7);
    }
    return r.sk;
}

Skeleton dragon() {
    Rig r("spine/dragon_spike/dragon_spike", "dragon", "dragon");
    r.bone("root", "", 0, 0);
    r.bone("spikes", "root", 0, 0);
    r.bone("body", "root", 0, 0);
    r.bone("head", "body", -11, 5);
    r.bone("tail", "body", 11, -3);
    r.bone("wing_back", "body", 2, 6);
    r.bone("wing_front", "body", 0, 5);
    r.slot("spikes", "spikes", "spikes", 0, 0);
    r.slot("wing_back", "wing_back", "wing", 5, 6, 15);
    r.slot("tail", "tail", "tail", 6, -1);
    r.slot("body", "body", "body", 0, 0);
    r.slot("head", "head", "head", -6, 2);
    r.slot("wing_front", "wing_front", "wing", 4, 5, -10);
    for (SkSlot& s : r.sk.slots)
        if (s.name == "wing_back") s.color = kBack;
    // The spikes wait tucked in (small and clear) until an attack scales them out.
    r.sk.bones[1].scaleX = r.sk.bones[1].scaleY = 0.3;
    // This and the line above rely on creation order: spikes is the second bone and the first
    // slot. Adding one ahead of it would change the wrong part.
    r.sk.slots[0].color = "ffffff00";
    auto flap = [&](SkAnimation& a, double period) {
        rot(a, "wing_front", {{0, 20}, {period / 2, -35}, {period, 20}});
        rot(a, "wing_back", {{0, -15}, {period / 2, 30}, {period, -15}});
        rot(a, "tail", {{0, 8}, {period / 2, -8}, {period, 8}});
    };
    {
        SkAnimation& a = r.anim("flying");
        flap(a, 0.4);
        move(a, "body", {{0, 0, -1}, {0.2, 0, 1}, {0.4, 0, -1}});
        scale(a, "spikes", {{0, 1, 1}, {0.4, 1, 1}});
        color(a, "spikes", {{0, "ffffff00"}});
    }
    {
        SkAnimation& a = r.anim("transform_1");  // the spikes come out
        flap(a, 0.4);
        // Keys multiply the 0.3 setup scale: 1 leaves the spikes tucked in, 3.3 gives 0.99, about
        // full size, and 3.6 overshoots to 1.08.
        scale(a, "spikes", {{0, 1, 1}, {0.3, 3.6, 3.6}, {0.4, 3.3, 3.3}});
        color(a, "spikes", {{0, "ffffff00"}, {0.1, "ffffffff"}});
        color(a, "body", {{0, "ffffffff"}, {0.4, "ffb0a0ff"}});
        color(a, "head", {{0, "ffffffff"}, {0.4, "ffb0a0ff"}});
    }
    {
        SkAnimation& a = r.anim("attack");
        flap(a, 0.3);
        // Starts from the scale, spike alpha and tints that transform_1 ends with, so the two join
        // up; the pulse to 3.8 reaches 1.14.
        scale(a, "spikes", {{0, 3.3, 3.3}, {0.15, 3.8, 3.8}, {0.3, 3.3, 3.3}, {0.45, 3.8, 3.8}, {0.6, 3.3, 3.3}});
        rot(a, "spikes", {{0, 0}, {0.3, 20}, {0.6, 40}}, "");
        color(a, "spikes", {{0, "ffffffff"}});
        color(a, "body", {{0, "ffb0a0ff"}, {0.3, "ff9080ff"}, {0.6, "ffb0a0ff"}});
        color(a, "head", {{0, "ffb0a0ff"}});
        rot(a, "head", {{0, 0}, {0.15, 12}, {0.3, 0}, {0.45, 12}, {0.6, 0}});
    }
    {
        SkAnimation& a = r.anim("transform_2");  // the spikes go back in
        flap(a, 0.4);
        scale(a, "spikes", {{0, 3.3, 3.3}, {0.3, 1, 1}});
        color(a, "spikes", {{0, "ffffffff"}, {0.3, "ffffff00"}});
        color(a, "body", {{0, "ffb0a0ff"}, {0.3, "ffffffff"}});
        color(a, "head", {{0, "ffb0a0ff"}, {0.3, "ffffffff"}});
    }
    {
        SkAnimation& a = r.anim("death");
        rot(a, "body", {{0, 0}, {0.6, -200}});
        move(a, "body", {{0, 0, 0}, {0.15, 0, 6}, {0.6, 0, -26}});
        color(a, "spikes", {{0, "ffffff00"}});
        fade(a, {"body", "head", "tail", "wing_front", "wing_back"}, 0.25, 0.6);
    }
    return r.sk;
}

Skeleton spike() {
    Rig r("spine/chong/chong", "spike", "spike");
    r.bone("root", "", 0, 0);
    r.bone("spikes", "root", 0, 3);
    r.slot("spikes", "spikes", "spikes", 0, 9);
    // Drawn after the spikes and tied to the root, so it covers them where they overlap and is not
    // squashed with them.
    r.slot("base", "root", "base", 0, 2.5);
    // Height factor of the retracted spikes: their centre sits at 3 + 9 * 0.12 = 4.08 above the
    // root instead of 12.
    const double low = 0.12;
    auto standing = [&](const std::string& name, double flip) {
        SkAnimation& a = r.anim(name);
        scale(a, "spikes", {{0, 1, low}, {0.5, 1, low}});
        // Scaling the root by -1 in y mirrors everything below it, so a centre at 12 goes to -12.
        scale(a, "root", {{0, 1, flip}});
    };
    auto uping = [&](const std::string& name, double flip) {
        SkAnimation& a = r.anim(name);
        scale(a, "spikes", {{0, 1, low}, {0.08, 1, 1.15}, {0.16, 1, 1}}, "");
        scale(a, "root", {{0, 1, flip}});
    };
    // The "_2" pair hangs from its origin: a ceiling spike, or a wall spike when turned.
    standing("standing", 1);
    uping("uping", 1);
    standing("standing_2", -1);
    uping("uping_2", -1);
    return r.sk;
}

Skeleton flameRoot() {
    Rig r("spine/start_flame/start_flame", "flameroot", "flame");
    r.bone("root", "", 0, 0);
    r.bone("nozzle", "root", 0, 0);
    // A child of the nozzle, so the squash moves it: at 0.75 height it sits at 9.75 instead of 13.
    r.bone("glow", "nozzle", 0, 13);
    r.slot("nozzle", "nozzle", "nozzle", 0, 7.5);
    r.slot("glow", "glow", "glow", 0, 0);
    // start begins and ends on this same alpha, hex 60 or 96 of 255, so change them together.
    r.sk.slots.back().color = "ffffff60";
    SkAnimation& a = r.anim("start");
    scale(a, "nozzle", {{0, 1, 1}, {0.1, 1.25, 0.75}, {0.2, 0.9, 1.2}, {0.3, 1, 1}});
    scale(a, "glow", {{0, 1, 1}, {0.15, 1.8, 1.8}, {0.3, 1, 1}});
    color(a, "glow", {{0, "ffffff60"}, {0.15, "ffffffff"}, {0.3, "ffffff60"}});
    return r.sk;
}

Skeleton flame() {
    Rig r("spine/flame/flame", "flame", "flame");
    r.bone("root", "", 0, 0);
    r.bone("flame", "root", 0, 6);
    r.slot("flame", "flame", "flame", 0, 0);
    // Shares the flame bone, so one set of keys moves both; being later, the core is drawn on top.
    r.slot("core", "flame", "core", 0, 2);
    SkAnimation& f = r.anim("flying");
    scale(f, "flame", {{0, 1, 1}, {0.08, 1.12, 0.92}, {0.16, 0.92, 1.1}, {0.24, 1, 1}});
    rot(f, "flame", {{0, -4}, {0.12, 4}, {0.24, -4}});
    SkAnimation& b = r.anim("burst");
    scale(b, "flame", {{0, 1, 1}, {0.3, 2.4, 1.6}});
    // Ends with both slots clear. flying has no colour keys, so completeTimelines gives it the
    // setup colours at time 0 and the flame shows again.
    fade(b, {"flame", "core"}, 0.05, 0.3);
    return r.sk;
}

}  // namespace artgen::rigs
