/*
 * Builds the full set of skeletons and evens out their animations before handing them on.
 * buildRigs collects one skeleton per character, effect and bonus plus a pair per breakable tile,
 * then runs completeTimelines over each finished one. That pass needs the whole animation list of
 * a skeleton, so it comes after the rig functions are done. terrainFrame is a separate lookup into
 * the art list.
 */
#include "Rigs.h"

#include <set>

#include "RigKit.h"

namespace artgen {

namespace {

// Every animation keys, at time 0, every bone and slot property any animation of the skeleton
// keys: switching animations without a mix then never leaves a limb where the last one put it.
void completeTimelines(Skeleton& sk) {
    // Two passes are needed: the sets must hold the names from all animations before any animation
    // can be filled in.
    std::set<std::string> rotates, translates, scales, colors, attachments;
    for (const SkAnimation& a : sk.animations) {
        for (const auto& [b, t] : a.bones) {
            if (!t.rotate.empty()) rotates.insert(b);
            if (!t.translate.empty()) translates.insert(b);
            if (!t.scale.empty()) scales.insert(b);
        }
        for (const auto& [s, t] : a.slots) {
            if (!t.color.empty()) colors.insert(s);
            if (!t.attachment.empty()) attachments.insert(s);
        }
    }
    for (SkAnimation& a : sk.animations) {
        // Zero is the neutral offset for rotation and translation, so the added key leaves the
        // bone in its setup pose.
        for (const std::string& b : rotates)
            if (a.bones[b].rotate.empty()) a.bones[b].rotate.push_back({0, 0, 0, ""});
        for (const std::string& b : translates)
            if (a.bones[b].translate.empty()) a.bones[b].translate.push_back({0, 0, 0, ""});
        // Scale keys are factors, so neutral is 1; a 0 here would shrink the bone to nothing.
        for (const std::string& b : scales)
            if (a.bones[b].scale.empty()) a.bones[b].scale.push_back({0, 1, 1, ""});
        // Slots fall back to their own setup color and attachment. The count test comes first, so
        // the map's operator[] creates an entry only where a key follows.
        for (const SkSlot& s : sk.slots) {
            if (colors.count(s.name) && a.slots[s.name].color.empty()) a.slots[s.name].color.push_back({0, s.color});
            if (attachments.count(s.name) && a.slots[s.name].attachment.empty())
                a.slots[s.name].attachment.push_back({0, s.attachment});
        }
        // Entries without a single key would end up as empty objects in the JSON. erase returns
        // the next iterator, so the loop advances only when it keeps an entry.
        for (auto it = a.bones.begin(); it != a.bones.end();) {
            if (it->second.rotate.empty() && it->second.translate.empty() && it->second.scale.empty())
                it = a.bones.erase(it);
            else ++it;
        }
        for (auto it = a.slots.begin(); it != a.slots.end();) {
            if (it->second.color.empty() && it->second.attachment.empty()) it = a.slots.erase(it);
            else ++it;
        }
    }
}

}  // namespace

// World 2 looks in the sheets whose plist is "World2.plist". The pointer leads into art, so it
// holds only while the sheets stay unchanged; null means no such frame.
const ArtItem* terrainFrame(const ArtList& art, int world, const std::string& frame) {
    std::string plist = "World" + std::to_string(world) + ".plist";
    for (const SheetDef& s : art.sheets) {
        if (s.plist != plist) continue;
        for (const ArtItem& f : s.frames)
            if (f.name == frame) return &f;
    }
    return nullptr;
}

std::vector<Skeleton> buildRigs(const ArtList& art) {
    std::vector<Skeleton> all;
    all.push_back(rigs::hero());
    for (const char* c : {"blue", "purple", "red"}) all.push_back(rigs::finishNinja(c));
    all.push_back(rigs::masterSatis());
    all.push_back(rigs::masterKick());
    all.push_back(rigs::kickedHero());
    all.push_back(rigs::dog());
    all.push_back(rigs::dragon());
    all.push_back(rigs::panda());
    all.push_back(rigs::fly());
    all.push_back(rigs::spike());
    all.push_back(rigs::flameRoot());
    all.push_back(rigs::flame());
    all.push_back(rigs::bonus("pizza", "slice"));
    all.push_back(rigs::bonus("mutagen", "vial"));
    // Three worlds with variants 0 to 4 give 15 pairs, so 30 skeletons.
    for (int w = 1; w <= 3; ++w)
        for (int v = 0; v <= 4; ++v) {
            all.push_back(rigs::weakRock(art, w, v));
            all.push_back(rigs::ground(art, w, v));
        }
    for (Skeleton& sk : all) completeTimelines(sk);
    return all;
}

}  // namespace artgen
