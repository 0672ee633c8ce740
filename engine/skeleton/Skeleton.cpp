#include "skeleton/Skeleton.h"

#include <cmath>

#include "core/VectorStash.h"

namespace kb {

float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(c, a)); }
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::setToSetupPose() {
    x = _data->x;
    y = _data->y;
    rotation = _data->rotation;
    scaleX = _data->scaleX;
    scaleY = _data->scaleY;
    shearX = _data->shearX;
    shearY = _data->shearY;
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
    return v;
}

void Skeleton::giveSlots(std::vector<Slot>&& v) {
    if (SlotSpares::destroyed || v.capacity() == 0) return;
    std::vector<std::vector<Slot>>& lists = slotSpares().lists;
    if (lists.size() >= kKeptSlotLists) return;
    if (lists.capacity() == 0) lists.reserve(kKeptSlotLists);
    lists.push_back(std::move(v));
}

// The pose lists take the storage of skeletons gone before (skeletons stream in and out with
// their objects), so a new skeleton allocates nothing once one of its size has gone (or was
// reserved: SkeletonAnimation::reserveInstances).
Skeleton::Skeleton(const SkeletonData* data)
    : _data(data),
      _bones(VectorStash<Bone>::take(data->getBones().size())),
      _slots(takeSlots(data->getSlots().size())),
      _drawOrder(VectorStash<int>::take(data->getSlots().size())) {
    for (size_t i = 0; i < _bones.size(); ++i) _bones[i]._data = &data->getBones()[i];
    for (size_t i = 0; i < _slots.size(); ++i) _slots[i]._data = &data->getSlots()[i];
    setToSetupPose();
    updateWorldTransform();
}

Skeleton::~Skeleton() {
    VectorStash<Bone>::give(std::move(_bones));
    giveSlots(std::move(_slots));
    VectorStash<int>::give(std::move(_drawOrder));
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = _data->findBoneIndex(name);
    return i < 0 ? nullptr : &_bones[i];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = _data->findSlotIndex(name);
    return i < 0 ? nullptr : &_slots[i];
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* skin = _data->findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(const Skin* skin) {
    _skin = skin;
    // Attachments are keyed by name; the same name resolves to the new skin's version.
    for (size_t i = 0; i < _slots.size(); ++i)
        _slots[i].attachment =
            _slots[i].attachmentName.empty() ? nullptr : getAttachment(static_cast<int>(i), _slots[i].attachmentName);
}

const RegionAttachment* Skeleton::getAttachment(int slot, const std::string& name) const {
    if (_skin) {
        if (const RegionAttachment* a = _skin->getAttachment(slot, name)) return a;
    }
    const Skin* fallback = _data->getDefaultSkin();
    return fallback && fallback != _skin ? fallback->getAttachment(slot, name) : nullptr;
}

void Skeleton::setAttachment(int slot, const std::string& name) {
    Slot& s = _slots[slot];
    s.attachmentName = name;
    s.attachment = name.empty() ? nullptr : getAttachment(slot, name);
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : _bones) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        s.color = s._data->color;
        if (s.attachmentName != s._data->attachmentName || (!s.attachment && !s.attachmentName.empty()))
            setAttachment(static_cast<int>(i), s._data->attachmentName);
        _drawOrder[i] = static_cast<int>(i);
    }
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : _bones) {
        float rx = degreesToRadians(bone.rotation + bone.shearX);
        float ry = degreesToRadians(bone.rotation + 90.f + bone.shearY);
        float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        int parent = bone._data->parent;
        if (parent < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = _bones[parent];
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        if (bone._data->inherit == BoneInherit::ONLY_TRANSLATION) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
        } else {
            bone.a = p.a * la + p.b * lc;
            bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc;
            bone.d = p.c * lb + p.d * ld;
        }
    }
}

}  // namespace kb
