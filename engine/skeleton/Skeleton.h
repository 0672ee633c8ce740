#pragma once
// One posed instance of skeleton data: the bones' current local values and world transforms,
// the slots' colours and attachments, the draw order and the skin.
//
// World space here is the skeleton's own space (points, y up, origin at the skeleton's root);
// the animation node maps it through its node-to-world transform when drawing.

#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "skeleton/SkeletonData.h"

namespace kb {

class Bone {
public:
    const BoneData& getData() const { return *data; }
    const std::string& getName() const { return data->name; }
    int getParentIndex() const { return data->parent; }

    /// Local pose, as the animations leave it (points, degrees counter-clockwise).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;

    /// World transform after Skeleton::updateWorldTransform: x' = a·x + b·y + worldX, y' = c·x + d·y + worldY.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    Vec2 getWorldPosition() const { return {worldX, worldY}; }
    /// The bone's world rotation in degrees counter-clockwise.
    float getWorldRotation() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    /// A point in the bone's space to skeleton space.
    Vec2 localToWorld(const Vec2& p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }

    void setToSetupPose();

private:
    friend class Skeleton;
    const BoneData* data = nullptr;
};

class Slot {
public:
    const SlotData& getData() const { return *data; }
    const std::string& getName() const { return data->name; }
    int getBoneIndex() const { return data->bone; }

    Color4F color;
    /// The attachment shown (resolved through the skin), or null.
    const RegionAttachment* attachment = nullptr;
    /// The attachment's name as keyed (kept when the skin has no such attachment).
    std::string attachmentName;

private:
    friend class Skeleton;
    const SlotData* data = nullptr;
};

class Skeleton {
public:
    /// The data must outlive the skeleton (the animation node keeps it alive).
    explicit Skeleton(const SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;
    ~Skeleton();

    const SkeletonData& getData() const { return *data; }
    std::vector<Bone>& getBones() { return bones; }
    const std::vector<Bone>& getBones() const { return bones; }
    std::vector<Slot>& getSlots() { return slots; }
    const std::vector<Slot>& getSlots() const { return slots; }
    /// Slot indices in drawing order, back to front.
    std::vector<int>& getDrawOrder() { return drawOrder; }
    const std::vector<int>& getDrawOrder() const { return drawOrder; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    /// The current skin (null: the default skin only).
    const Skin* getSkin() const { return skin; }
    /// Switches skins and re-resolves every slot's attachment by name. False (and nothing
    /// changes) when the data has no skin of that name.
    bool setSkin(const std::string& name);
    void setSkin(const Skin* skin);
    /// The attachment of a slot by name: the current skin first, then the default skin.
    const RegionAttachment* getAttachment(int slot, const std::string& name) const;
    /// Shows the named attachment on a slot ("" for none).
    void setAttachment(int slot, const std::string& name);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    /// Computes every bone's world transform from the local poses, parents first.
    void updateWorldTransform();

private:
    static std::vector<Slot> takeSlots(size_t n);
    static void giveSlots(std::vector<Slot>&& slots);

    const SkeletonData* data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;
    const Skin* skin = nullptr;
};

}  // namespace kb
