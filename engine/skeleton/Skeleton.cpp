/*
 * Computes the world matrices of a skeleton's bones from their local pose and keeps each slot's
 * attachment matched to the current skin. Construction takes its lists from per-thread stores,
 * links bones and slots to their data by index, then applies the setup pose and computes the
 * matrices; destruction hands the lists back. Attachments are resolved at once when a name or skin
 * is set, but a changed local bone value reaches the matrices only when updateWorldTransform runs
 * again.
 */
#include "skeleton/Skeleton.h"

#include <cmath>

#include "core/VectorStash.h"

namespace kb {

// The matrix column (a, c) is the direction of the bone's x axis, so its angle is the rotation: a
// = 0, c = 1 gives 90. Full turns are lost, since atan2 stays within half a turn either way.
float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(c, a)); }
// A column's length, so a mirrored bone still reports a positive scale.
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

namespace {
// Slot lists given back keep their slots, and with them the storage of the slots' attachment
// names: the next skeleton names its attachments in that storage instead of the heap's.
struct SlotSpares {
    std::vector<std::vector<Slot>> lists;
    // Readable while thread-locals are destroyed at exit (see VectorStash).
    static inline thread_local bool destroyed = false;
    ~SlotSpares() { destroyed = true; }
};
// Lists given back beyond this count are simply freed.
constexpr size_t kKeptSlotLists = 256;

SlotSpares& slotSpares() {
    thread_local SlotSpares spares;
    return spares;
}
}  // namespace

std::vector<Slot> Skeleton::takeSlots(size_t n) {
    std::vector<Slot> v;
    if (!SlotSpares::destroyed) v = takeSmallestFit(slotSpares().lists, n);
    v.resize(n);
    for (Slot& slot : v) {  // what the slot showed belonged to another skeleton
        slot.attachment = nullptr;
        slot.attachmentName.clear();
    }
    // Data pointers and colours may still be another skeleton's here; the constructor replaces
    // both.
    return v;
}

void Skeleton::giveSlots(std::vector<Slot>&& v) {
    if (SlotSpares::destroyed || v.capacity() == 0) return;
    std::vector<std::vector<Slot>>& lists = slotSpares().lists;
    if (lists.size() >= kKeptSlotLists) return;
    // Reserved in full at the first return, so that push_back need not grow the outer list later.
    if (lists.capacity() == 0) lists.reserve(kKeptSlotLists);
    lists.push_back(std::move(v));
}

// The pose lists take the storage of skeletons gone before (skeletons stream in and out with
// their objects), so a new skeleton allocates nothing once one of its size has gone (or was
// reserved: SkeletonAnimation::reserveInstances).
Skeleton::Skeleton(const SkeletonData* skeletonData)
    : data(skeletonData),
      bones(VectorStash<Bone>::take(skeletonData->getBones().size())),
      slots(takeSlots(skeletonData->getSlots().size())),
      drawOrder(VectorStash<int>::take(skeletonData->getSlots().size())) {
    // Bones and slots keep addresses of elements in the data's lists, so those lists must not be
    // resized while the skeleton lives.
    for (size_t i = 0; i < bones.size(); ++i) bones[i].data = &skeletonData->getBones()[i];
    for (size_t i = 0; i < slots.size(); ++i) slots[i].data = &skeletonData->getSlots()[i];
    // The setup pose reads the data pointers linked above, and the world transforms read the local
    // values it writes.
    setToSetupPose();
    updateWorldTransform();
}

Skeleton::~Skeleton() {
    VectorStash<Bone>::give(std::move(bones));
    giveSlots(std::move(slots));
    VectorStash<int>::give(std::move(drawOrder));
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = data->findBoneIndex(name);
    return i < 0 ? nullptr : &bones[i];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data->findSlotIndex(name);
    return i < 0 ? nullptr : &slots[i];
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* found = data->findSkin(name);
    if (!found) return false;
    setSkin(found);
    return true;
}

void Skeleton::setSkin(const Skin* chosen) {
    skin = chosen;
    // Attachments are keyed by name; the same name resolves to the new skin's version.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].attachment =
            slots[i].attachmentName.empty() ? nullptr : getAttachment(static_cast<int>(i), slots[i].attachmentName);
}

const RegionAttachment* Skeleton::getAttachment(int slot, const std::string& name) const {
    if (skin) {
        if (const RegionAttachment* a = skin->getAttachment(slot, name)) return a;
    }
    const Skin* fallback = data->getDefaultSkin();
    // When the default skin is the current one it has already been searched, so a second lookup is
    // skipped.
    return fallback && fallback != skin ? fallback->getAttachment(slot, name) : nullptr;
}

void Skeleton::setAttachment(int slot, const std::string& name) {
    Slot& s = slots[slot];
    s.attachmentName = name;
    s.attachment = name.empty() ? nullptr : getAttachment(slot, name);
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        s.color = s.data->color;
        // The lookup is skipped when the setup name is already shown. A matching name without an
        // attachment is tried again, as the skin may have lacked it before.
        if (s.attachmentName != s.data->attachmentName || (!s.attachment && !s.attachmentName.empty()))
            setAttachment(static_cast<int>(i), s.data->attachmentName);
        drawOrder[i] = static_cast<int>(i);
    }
}

void Skeleton::updateWorldTransform() {
    // Relies on the data listing every parent before its children; otherwise a child would combine
    // with its parent's previous matrix.
    for (Bone& bone : bones) {
        // The two axes get their own angles, so shear can tilt one without the other: rotation 30
        // without shear puts x at 30 degrees and y at 120.
        float rx = degreesToRadians(bone.rotation + bone.shearX);
        float ry = degreesToRadians(bone.rotation + 90.f + bone.shearY);
        float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        int parent = bone.data->parent;
        if (parent < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = bones[parent];
        // The parent's full matrix carries the bone's origin, whatever the bone inherits. Under a
        // parent at the origin turned by 90 degrees (a = 0, b = -1, c = 1, d = 0), a child at x =
        // 10, y = 0 lands at (0, 10).
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        if (bone.data->inherit == BoneInherit::ONLY_TRANSLATION) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
        } else {
            // Parent matrix times local matrix, in that order: the bone's own scale and rotation
            // apply first, then the parent's.
            bone.a = p.a * la + p.b * lc;
            bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc;
            bone.d = p.c * lb + p.d * ld;
        }
    }
}

}  // namespace kb
