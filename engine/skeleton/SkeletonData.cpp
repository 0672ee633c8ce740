/*
 * Turns region placements into quad corners and texture coordinates, and keeps a skeleton's parts
 * findable by name. The add calls append to lists and record a position or pointer under the name;
 * the find calls read what was recorded, so a part must be added before it is looked up. Bones and
 * slots sit by value in vectors, so a later add can move them, while skins and clips are held
 * through unique_ptr and keep their addresses.
 */
#include "skeleton/SkeletonData.h"

#include <cmath>

namespace kb {

void RegionAttachment::update() {
    if (!region) {
        for (float& f : offsets) f = 0;
        for (float& f : uvs) f = 0;
        return;
    }
    // The attachment's size is the region's original (unstripped) size; the packed part sits
    // inside it at the region's offset, so whitespace stripping does not move the picture.
    float originalW = static_cast<float>(region->originalWidth > 0 ? region->originalWidth : region->width);
    float originalH = static_cast<float>(region->originalHeight > 0 ? region->originalHeight : region->height);
    // Points per original pixel. With width 50, originalWidth 100 and scaleX 1 this is 0.5; an
    // offsetX of 10 and a packed width of 60 then give x0 = -25 + 5 = -20 and x1 = -20 + 30 = 10.
    float regionScaleX = originalW > 0 ? width / originalW * scaleX : 0;
    float regionScaleY = originalH > 0 ? height / originalH * scaleY : 0;
    float x0 = -width * 0.5f * scaleX + region->offsetX * regionScaleX;
    float y0 = -height * 0.5f * scaleY + region->offsetY * regionScaleY;
    float x1 = x0 + region->width * regionScaleX;
    float y1 = y0 + region->height * regionScaleY;
    float radians = degreesToRadians(rotation);
    float cs = std::cos(radians), sn = std::sin(radians);
    const float corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    // The corners are still relative to the centre of the original picture, so rotating before
    // adding x and y turns the quad about that centre.
    for (int i = 0; i < 4; ++i) {
        float px = corners[i * 2], py = corners[i * 2 + 1];
        offsets[i * 2] = px * cs - py * sn + x;
        offsets[i * 2 + 1] = px * sn + py * cs + y;
    }
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    if (region->degrees == 90) {
        // Stored a quarter turn counter-clockwise: the original's top edge is the page's left edge.
        const float turned[8] = {u2, v2, u, v2, u, v, u2, v};
        for (int i = 0; i < 8; ++i) uvs[i] = turned[i];
    } else {
        const float plain[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) uvs[i] = plain[i];
    }
}

void Skin::addAttachment(int slot, const std::string& wantedName, RegionAttachment attachment) {
    if (slot < 0) return;
    if (static_cast<size_t>(slot) >= slots.size()) slots.resize(slot + 1);
    // A repeated name in one slot overwrites the earlier attachment in place.
    slots[slot].insert_or_assign(wantedName, std::move(attachment));
}

const RegionAttachment* Skin::getAttachment(int slot, const std::string& wantedName) const {
    // The vector reaches only as far as the highest slot given an attachment, so a valid slot
    // index may lie past its end.
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return nullptr;
    auto it = slots[slot].find(wantedName);
    return it == slots[slot].end() ? nullptr : &it->second;
}

size_t Skin::getAttachmentCount() const {
    size_t n = 0;
    for (const auto& m : slots) n += m.size();
    return n;
}

const BoneData* SkeletonData::findBone(const std::string& wantedName) const {
    int i = findBoneIndex(wantedName);
    return i < 0 ? nullptr : &bones[i];
}

int SkeletonData::findBoneIndex(const std::string& wantedName) const {
    auto it = boneIndex.find(wantedName);
    return it == boneIndex.end() ? -1 : it->second;
}

const SlotData* SkeletonData::findSlot(const std::string& wantedName) const {
    int i = findSlotIndex(wantedName);
    return i < 0 ? nullptr : &slots[i];
}

int SkeletonData::findSlotIndex(const std::string& wantedName) const {
    auto it = slotIndex.find(wantedName);
    return it == slotIndex.end() ? -1 : it->second;
}

const Skin* SkeletonData::findSkin(const std::string& wantedName) const {
    for (const auto& s : skins)
        if (s->getName() == wantedName) return s.get();
    return nullptr;
}

const AnimationClip* SkeletonData::findAnimation(const std::string& wantedName) const {
    auto it = animationIndex.find(wantedName);
    return it == animationIndex.end() ? nullptr : it->second;
}

BoneData& SkeletonData::addBone(BoneData bone) {
    bone.index = static_cast<int>(bones.size());
    // Must precede the move below, which takes the name away. The returned reference lasts until
    // the next addBone.
    boneIndex.emplace(bone.name, bone.index);
    bones.push_back(std::move(bone));
    return bones.back();
}

SlotData& SkeletonData::addSlot(SlotData slot) {
    slot.index = static_cast<int>(slots.size());
    slotIndex.emplace(slot.name, slot.index);
    slots.push_back(std::move(slot));
    return slots.back();
}

Skin& SkeletonData::addSkin(const std::string& wantedName) {
    // Handing back the existing skin lets a skin listed twice collect its attachments in one
    // object.
    for (auto& s : skins)
        if (s->getName() == wantedName) return *s;
    skins.push_back(std::make_unique<Skin>(wantedName));
    if (wantedName == "default") defaultSkin = skins.back().get();
    return *skins.back();
}

AnimationClip& SkeletonData::addAnimation(std::unique_ptr<AnimationClip> animation) {
    // For a repeated name the index points to the newest clip, while the earlier one stays in the
    // list.
    animationIndex.insert_or_assign(animation->getName(), animation.get());
    animations.push_back(std::move(animation));
    return *animations.back();
}

}  // namespace kb
