#pragma once
// A parsed skeleton: the setup pose of its bones and slots, its skins with their region
// attachments, and its animations. Read once, shared by every animation node made from it.
//
// Units: points (the reader's scale already applied), degrees counter-clockwise, y up.
// Ownership: reference-counted; every node made from the data keeps it alive, and the data keeps
// its atlas (and so the atlas textures) alive.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Renderer.h"
#include "skeleton/AnimationClip.h"
#include "skeleton/Atlas.h"

namespace kb {

enum class BoneInherit { NORMAL, ONLY_TRANSLATION };

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  ///< index of the parent bone (always lower than index), -1 for the root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    BoneInherit inherit = BoneInherit::NORMAL;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    std::string attachmentName;  ///< shown in the setup pose; empty for none
    BlendMode blend = BlendMode::NORMAL;
};

/// A textured quad fixed to a slot's bone.
struct RegionAttachment {
    std::string name;
    std::string path;  ///< the atlas region it shows
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color4F color;
    const AtlasRegion* region = nullptr;  ///< null when the atlas has no such region (drawn as nothing)
    Texture2D* texture = nullptr;         ///< the region's page texture, owned by the atlas
    /// Corners in bone space, bottom-left, top-left, top-right, bottom-right (x, y pairs).
    float offsets[8] = {};
    /// Texture coordinates of the same corners.
    float uvs[8] = {};

    /// Fills offsets and uvs from the placement and the region.
    void update();
};

/// Attachments by slot and name.
class Skin {
public:
    explicit Skin(std::string skinName) : name(std::move(skinName)) {}
    const std::string& getName() const { return name; }
    void addAttachment(int slot, const std::string& name, RegionAttachment attachment);
    /// Null when this skin has no attachment of that name for the slot.
    const RegionAttachment* getAttachment(int slot, const std::string& name) const;
    size_t getAttachmentCount() const;

private:
    std::string name;
    std::vector<std::unordered_map<std::string, RegionAttachment>> slots;
};

class SkeletonData : public Ref {
public:
    SkeletonData() = default;
    bool init() { return true; }

    const std::string& getName() const { return name; }
    void setName(const std::string& dataName) { name = dataName; }

    const std::vector<BoneData>& getBones() const { return bones; }
    const std::vector<SlotData>& getSlots() const { return slots; }
    const std::vector<std::unique_ptr<Skin>>& getSkins() const { return skins; }
    const std::vector<std::unique_ptr<AnimationClip>>& getAnimations() const { return animations; }

    /// Lookups by name; null (or -1) when there is none.
    const BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const AnimationClip* findAnimation(const std::string& name) const;
    /// The skin named "default", or null.
    const Skin* getDefaultSkin() const { return defaultSkin; }

    Atlas* getAtlas() const { return atlas.get(); }

    // building (the reader)
    BoneData& addBone(BoneData bone);
    SlotData& addSlot(SlotData slot);
    Skin& addSkin(const std::string& name);
    AnimationClip& addAnimation(std::unique_ptr<AnimationClip> animation);
    void setAtlas(Atlas* textureAtlas) { atlas = textureAtlas; }

private:
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    std::vector<std::unique_ptr<AnimationClip>> animations;
    std::unordered_map<std::string, int> boneIndex, slotIndex;
    std::unordered_map<std::string, const AnimationClip*> animationIndex;
    const Skin* defaultSkin = nullptr;
    RefPtr<Atlas> atlas;
};

}  // namespace kb
