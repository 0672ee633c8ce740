/*
 * Runs a skeleton's animation tracks on a scene node and draws the resulting pose as batches of
 * textured quads. An update only advances the clocks, delivers track events and marks the pose
 * dirty; refreshPose later applies the tracks and recomputes the bones, once, when something reads
 * or draws the pose. The skeleton and the track state exist only when the node was given data, so
 * the methods test for them and an empty node does nothing. Calls that can run listeners hold a
 * reference to the node, because a listener may drop the last one held elsewhere.
 */
#include "skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <limits>

#include "core/Log.h"
#include "skeleton/SkeletonJson.h"

namespace kb {

namespace {
constexpr const char* kTag = "SkeletonAnimation";

uint8_t toByte(float v) { return static_cast<uint8_t>(clampf(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale) {
    // Without its atlas the skeleton still animates and reports completions (game logic waits on
    // them); its attachments just have no regions to draw. Atlas has logged the failure.
    RefPtr<Atlas> atlas = Atlas::createWithFile(atlasFile);
    return createWithJsonFile(skeletonJsonFile, atlas.get(), scale);
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile, Atlas* atlas,
                                                         float scale) {
    SkeletonJson json(atlas);
    json.setScale(scale);
    SkeletonData* data = json.readSkeletonDataFile(skeletonJsonFile);  // logs why it failed
    // Null data is passed on as it is: the caller then gets an empty node instead of a null
    // pointer.
    return createWithData(data);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    return createAutoreleased<SkeletonAnimation>(data);
}

void SkeletonAnimation::reserveInstances(std::span<const std::pair<SkeletonData*, size_t>> kinds) {
    // Entries per node: the one playing and the one replacing it.
    constexpr size_t kEntries = 2;
    // Counts only the entries with data, matching the loop below, so the track entry reserve fits
    // the nodes asked for.
    size_t total = 0;
    for (const auto& [data, count] : kinds)
        if (data) total += count;
    if (total == 0) return;
    // Holds every node until the function returns. Letting each go before the next is built would
    // recycle the same memory and leave room for one node instead of all.
    std::vector<RefPtr<SkeletonAnimation>> made;
    made.reserve(total);
    for (const auto& [data, count] : kinds) {
        if (!data) continue;
        for (size_t i = 0; i < count; ++i) {
            RefPtr<SkeletonAnimation> node(new (std::nothrow) SkeletonAnimation());
            // A failure gives up on this kind only; the loop goes on with the next.
            if (!node) break;
            node->release();               // the counted pointer holds the only reference
            if (!node->init(data)) break;  // its state has room for its tracks and notifications
            made.push_back(std::move(node));
        }
    }
    // Ten nodes reserve twenty entries. More queued entries per node than that may need the heap
    // in play.
    Ref::reserveBlocks(sizeof(TrackEntry), kEntries * total);
}

void SkeletonAnimation::reserveInstances(SkeletonData* data, size_t count) {
    const std::pair<SkeletonData*, size_t> one{data, count};
    reserveInstances(std::span(&one, 1));
}

bool SkeletonAnimation::init() { return init(nullptr); }

bool SkeletonAnimation::init(SkeletonData* skeletonData) {
    if (!Node::init()) return false;
    data = skeletonData;
    if (!skeletonData) return true;  // an empty node: nothing to pose or draw
    skeleton.emplace(skeletonData);
    skeleton->setSkin(skeletonData->getDefaultSkin());
    state.emplace(skeletonData);
    // Capturing the plain pointer is enough, since the node owns the state and resets it first in
    // its destructor.
    state->setListener([this](TrackEntry* entry, TrackEventType type) { onTrackEvent(entry, type); });
    poseDirty = true;
    return true;
}

SkeletonAnimation::~SkeletonAnimation() {
    // The state goes first: its entries' listeners may capture this node.
    state.reset();
}

// data and pose ----------------------------------------------------------------------------

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    if (!skeleton) {
        KB_LOGE(kTag, "setSkin(%s): the node has no skeleton", skinName.c_str());
        return false;
    }
    if (!skeleton->setSkin(skinName)) {
        KB_LOGE(kTag, "%s: no skin named \"%s\"", data->getName().c_str(), skinName.c_str());
        return false;
    }
    poseDirty = true;
    return true;
}

std::string SkeletonAnimation::getSkinName() const {
    const Skin* skin = skeleton ? skeleton->getSkin() : nullptr;
    return skin ? skin->getName() : std::string("default");
}

void SkeletonAnimation::setToSetupPose() {
    if (!skeleton) return;
    skeleton->setToSetupPose();
    skeleton->updateWorldTransform();
    // Clearing the flag keeps refreshPose from applying the tracks over the setup pose when it is
    // drawn or read. An update marks it dirty again only if time moves, so with a time scale of 0
    // the setup pose stays.
    poseDirty = false;  // until the next update applies the tracks again
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (!skeleton) return;
    skeleton->setBonesToSetupPose();
    skeleton->updateWorldTransform();
    poseDirty = false;
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (!skeleton) return;
    // Slots play no part in the bones' world transforms, so nothing is recomputed here.
    skeleton->setSlotsToSetupPose();
    poseDirty = false;
}

Bone* SkeletonAnimation::findBone(const std::string& boneName) const {
    if (!skeleton) return nullptr;
    // The pose is built lazily, so even a const lookup has to bring it up to date before handing
    // out world values.
    const_cast<SkeletonAnimation*>(this)->refreshPose();
    return skeleton->findBone(boneName);
}

Slot* SkeletonAnimation::findSlot(const std::string& slotName) const {
    if (!skeleton) return nullptr;
    const_cast<SkeletonAnimation*>(this)->refreshPose();
    return skeleton->findSlot(slotName);
}

// tracks -----------------------------------------------------------------------------------

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& animationName, bool loop) {
    if (!state) {
        KB_LOGE(kTag, "setAnimation(%d, %s): the node has no skeleton", track, animationName.c_str());
        return nullptr;
    }
    RefPtr<SkeletonAnimation> keepAlive(this);  // end listeners of the replaced entry run in here
    TrackEntry* entry = state->setAnimation(track, animationName, loop);
    // Without an entry nothing new plays, so the pose already built still holds.
    if (entry) poseDirty = true;
    return entry;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& animationName, bool loop, float delay) {
    if (!state) {
        KB_LOGE(kTag, "addAnimation(%d, %s): the node has no skeleton", track, animationName.c_str());
        return nullptr;
    }
    RefPtr<SkeletonAnimation> keepAlive(this);
    TrackEntry* entry = state->addAnimation(track, animationName, loop, delay);
    if (entry) poseDirty = true;
    return entry;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const { return state ? state->getCurrent(track) : nullptr; }

void SkeletonAnimation::clearTracks() {
    if (!state) return;
    // Clearing ends entries, and their end listeners may remove the node while this call is still
    // using it.
    RefPtr<SkeletonAnimation> keepAlive(this);
    state->clearTracks();
    poseDirty = true;
}

void SkeletonAnimation::clearTrack(int track) {
    if (!state) return;
    RefPtr<SkeletonAnimation> keepAlive(this);
    state->clearTrack(track);
    poseDirty = true;
}

void SkeletonAnimation::setTimeScale(float scale) {
    if (state) state->setTimeScale(scale);
}

float SkeletonAnimation::getTimeScale() const { return state ? state->getTimeScale() : 1.f; }

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, TrackListener fn) {
    // A null entry is accepted, so the result of a failed setAnimation can be passed straight in.
    if (entry) entry->setStartListener(std::move(fn));
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, TrackListener fn) {
    if (entry) entry->setCompleteListener(std::move(fn));
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, TrackListener fn) {
    if (entry) entry->setEndListener(std::move(fn));
}

void SkeletonAnimation::onTrackEvent(TrackEntry* entry, TrackEventType type) {
    // A copy, so a listener that installs another one (or removes the node) is safe.
    TrackListener fn;
    switch (type) {
        case TrackEventType::START: fn = startListener; break;
        case TrackEventType::COMPLETE: fn = completeListener; break;
        case TrackEventType::END: fn = endListener; break;
    }
    if (fn) fn(entry);
}

// node -------------------------------------------------------------------------------------

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    if (!state) return;
    state->advanceTracks(dt);
    // A listener may remove the node from its parent: it must outlive the rest of this update.
    RefPtr<SkeletonAnimation> keepAlive;
    // The reference is taken only when there are events to deliver. It is declared outside this
    // block so that it lasts through the dirty test at the end, which still uses the state.
    if (state->hasUndelivered()) {
        keepAlive = this;
        state->deliver();
    }
    // The pose is built when something reads or draws it, not here: an animation off screen or
    // under an opaque parent costs only its clock.
    if (dt * state->getTimeScale() != 0) poseDirty = true;
}

void SkeletonAnimation::refreshPose() {
    if (!poseDirty || !skeleton) return;
    // The tracks write local bone values, so the world transforms must follow. Further reads
    // before the flag is set again cost nothing.
    state->apply(*skeleton);
    skeleton->updateWorldTransform();
    poseDirty = false;
}

void SkeletonAnimation::draw(Renderer* renderer, const DrawContext& context) {
    // Tested before refreshPose, so a fully transparent node does not even build its pose.
    if (!skeleton || !renderer || context.opacity == 0) return;
    refreshPose();
    const AffineTransform& t = context.transform;
    const float nodeR = context.color.r / 255.f, nodeG = context.color.g / 255.f, nodeB = context.color.b / 255.f;
    const float nodeA = context.opacity / 255.f;
    const std::vector<Bone>& bones = skeleton->getBones();
    const std::vector<Slot>& slots = skeleton->getSlots();

    // Null matches no slot that gets drawn, so the first one always opens a batch; the flush it
    // triggers finds nothing to send.
    Texture2D* batchTexture = nullptr;
    BlendMode batchBlend = BlendMode::NORMAL;
    // Both lists are members, so their storage is reused from frame to frame.
    vertices.clear();
    indices.clear();
    auto flush = [&]() {
        if (!indices.empty())
            renderer->drawTriangles(batchTexture, vertices.data(), vertices.size(), indices.data(), indices.size(),
                                    batchBlend);
        vertices.clear();
        indices.clear();
    };
    for (int slotIndex : skeleton->getDrawOrder()) {
        const Slot& slot = slots[slotIndex];
        const RegionAttachment* att = slot.attachment;
        if (!att || !att->texture) continue;
        // Slot, attachment and node opacity multiply: 0.5 * 1 * 128/255 is about 0.25, stored as
        // 64.
        float alpha = slot.color.a * att->color.a * nodeA;
        if (alpha <= 0) continue;
        Color4B tint(toByte(slot.color.r * att->color.r * nodeR), toByte(slot.color.g * att->color.g * nodeG),
                     toByte(slot.color.b * att->color.b * nodeB), toByte(alpha));
        BlendMode blend = slot.getData().blend;
        // Consecutive slots on the same page and blend go out as one batch.
        if (att->texture != batchTexture || blend != batchBlend ||
            vertices.size() + 4 > std::numeric_limits<uint16_t>::max()) {
            // The old batch must go out before its texture and blend are replaced, since flush
            // reads both by reference. The size limit keeps indices within 16 bits: a batch holds
            // at most 16383 quads, or 65532 vertices.
            flush();
            batchTexture = att->texture;
            batchBlend = blend;
        }
        const Bone& bone = bones[slot.getBoneIndex()];
        // Taken before the corners are added, so it is the index of this quad's first vertex.
        auto base = static_cast<uint16_t>(vertices.size());
        for (int k = 0; k < 4; ++k) {
            // Corner k has its x and y at 2k and 2k + 1, so corner 2 reads offsets 4 and 5. The
            // bone takes the point to skeleton space, then the node's transform places it for
            // drawing.
            Vec2 local = bone.localToWorld({att->offsets[k * 2], att->offsets[k * 2 + 1]});
            vertices.push_back({t.apply(local), Vec2(att->uvs[k * 2], att->uvs[k * 2 + 1]), tint});
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2. With base 4 the indices
        // are 4, 5, 6, 6, 7, 4.
        const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
        for (uint16_t q : quad) indices.push_back(static_cast<uint16_t>(base + q));
    }
    // The last batch has no following slot to push it out.
    flush();
}

Rect SkeletonAnimation::getSkeletonBounds() {
    if (!skeleton) return Rect::ZERO;
    refreshPose();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Slot& slot : skeleton->getSlots()) {
        const RegionAttachment* att = slot.attachment;
        // Tests the region, not the texture as draw does, so an attachment whose page image is
        // missing still counts. Transparent slots count too.
        if (!att || !att->region) continue;
        const Bone& bone = skeleton->getBones()[slot.getBoneIndex()];
        for (int k = 0; k < 4; ++k) {
            Vec2 p = bone.localToWorld({att->offsets[k * 2], att->offsets[k * 2 + 1]});
            // The first corner seeds the box; starting from zero would stretch it to the origin.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    // Corners spanning (10, 5) to (30, 25) give a Rect at (10, 5) sized 20 by 20.
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect::ZERO;
}

}  // namespace kb
