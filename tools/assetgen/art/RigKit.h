#pragma once
// The vocabulary the rigs are written in: a Rig names its parts by file (skel/<dir>/<part>.svg)
// and places them on bones; the key helpers add timelines in game points and degrees.

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ArtList.h"
#include "Skeleton.h"

namespace artgen::rigs {

using Keys = std::vector<std::pair<double, double>>;
using Keys2 = std::vector<std::tuple<double, double, double>>;

// A small vocabulary for writing rigs: parts are regions rendered from skel/<dir>/<part>.svg.
struct Rig {
    Skeleton sk;
    std::string dir;
    Scope scope;
    std::string prefix;  // region name prefix (the hero's skins)

    Rig(const std::string& path, const std::string& partDir, const std::string& paletteSection) {
        sk.path = path;
        dir = partDir;
        scope.sections = {paletteSection, "common"};
        sk.skin("default");
    }
    std::string part(const std::string& name, const std::string& file = "") {
        std::string region = prefix + name;
        sk.region(region, "skel/" + dir + "/" + (file.empty() ? name : file) + ".svg", scope);
        return region;
    }
    SkBone& bone(const std::string& name, const std::string& parent, double x, double y, double r = 0) {
        return sk.bone(name, parent, x, y, r);
    }
    /// A slot on `bone` showing part `file` centred at (x, y) in the bone's space.
    SkAttachment& slot(const std::string& name, const std::string& boneName, const std::string& file, double x,
                       double y, double rotation = 0) {
        SkAttachment& a = sk.slot(name, boneName, part(file), x, y, rotation);
        return a;
    }
    /// An extra attachment for an existing slot (not shown in the setup pose unless named there).
    void attachment(const std::string& slotName, const std::string& file, double x, double y, double rotation = 0) {
        SkAttachment a;
        a.slot = slotName;
        a.name = part(file);
        a.path = a.name;
        a.x = x;
        a.y = y;
        a.rotation = rotation;
        sk.skin("default").attachments.push_back(a);
    }
    SkAnimation& anim(const std::string& name) { return sk.animation(name); }
};

inline void rot(SkAnimation& a, const std::string& bone, const Keys& keys, const std::string& curve = "ease") {
    for (auto [t, v] : keys) a.bones[bone].rotate.push_back({t, v, 0, curve});
}
inline void move(SkAnimation& a, const std::string& bone, const Keys2& keys, const std::string& curve = "ease") {
    for (auto [t, x, y] : keys) a.bones[bone].translate.push_back({t, x, y, curve});
}
inline void scale(SkAnimation& a, const std::string& bone, const Keys2& keys, const std::string& curve = "ease") {
    for (auto [t, x, y] : keys) a.bones[bone].scale.push_back({t, x, y, curve});
}
inline void color(SkAnimation& a, const std::string& slot, const std::vector<std::pair<double, std::string>>& keys) {
    for (const auto& k : keys) a.slots[slot].color.push_back(k);
}
inline void show(SkAnimation& a, const std::string& slot, const std::vector<std::pair<double, std::string>>& keys) {
    for (const auto& k : keys) a.slots[slot].attachment.push_back(k);
}
inline void fade(SkAnimation& a, const std::vector<std::string>& slots, double from, double to) {
    for (const std::string& s : slots) color(a, s, {{from, "ffffffff"}, {to, "ffffff00"}});
}

/// Tint of the far limbs, for depth.
inline const char* kBack = "c4c4d4ff";

// People (RigsPeople.cpp).
Skeleton hero();
Skeleton finishNinja(const std::string& colour);
Skeleton kickedHero();
Skeleton masterSatis();
Skeleton masterKick();
// Bonuses and enemies (RigsCreatures.cpp).
Skeleton bonus(const std::string& name, const std::string& item);
Skeleton fly();
Skeleton panda();
Skeleton dog();
Skeleton dragon();
Skeleton spike();
Skeleton flameRoot();
Skeleton flame();
// Breakable terrain (RigsTerrain.cpp): world w, variant v (the tile's "Amount").
Skeleton weakRock(const ArtList& art, int w, int v);
Skeleton ground(const ArtList& art, int w, int v);

}  // namespace artgen::rigs
