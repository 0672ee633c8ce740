#pragma once
// The scene-graph node that shows an animated skeleton.
//
// Made from a skeleton JSON file and its atlas, or from shared SkeletonData (many nodes can share
// one parsed data; each node keeps the data alive). The node advances its tracks in update(dt),
// scheduled while it is running, so it follows the scheduler and pauses with the node. It draws
// its region attachments through its node-to-world transform (position, rotation, negative scale
// to mirror), with its displayed opacity and colour, at its global z-order.
//
// Bad input never fails creation: a node without usable data exists, logs once and draws nothing;
// an unknown animation or skin name logs once and leaves what plays unchanged.
//
// Listeners run on the main thread inside update (or inside the call that replaced an entry).
// They may set or clear animations, run actions or remove the node: the node keeps itself alive
// until the callback returns. Capture the node in listeners by plain pointer: the node owns its
// entries and their listeners, so a counted reference there would keep it alive for ever.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Node.h"
#include "core/Renderer.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace kb {

class SkeletonAnimation : public Node {
public:
    /// Reads the atlas (along the search paths) and the skeleton JSON at `scale`. Always returns
    /// a node; when a file is missing or broken it logs and the node draws nothing.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1);
    /// Reads the skeleton JSON at `scale` with an atlas already loaded.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, Atlas* atlas, float scale = 1);
    /// A node over shared data (null: an empty node that draws nothing).
    static SkeletonAnimation* createWithData(SkeletonData* data);

    /// Makes sure nodes over these data, so many of each, can be made later without the heap,
    /// all of them alive at once: builds them all, then lets them go, so that their memory (the
    /// node, its pose and track lists, its track entries) waits in the pools for the nodes made
    /// in play. For a level's load, before play. Null data are skipped.
    static void reserveInstances(std::span<const std::pair<SkeletonData*, size_t>> kinds);
    static void reserveInstances(SkeletonData* data, size_t count);

    bool init() override;
    /// The body of createWithData (for createAutoreleased).
    bool init(SkeletonData* data);
    ~SkeletonAnimation() override;

    // data and pose
    /// The data shown, or null when the files could not be read.
    SkeletonData* getSkeletonData() const { return data.get(); }
    /// The posed skeleton (posed as of the last update), or null without data.
    Skeleton* getSkeleton() const {
        const_cast<SkeletonAnimation*>(this)->refreshPose();
        return skeleton ? &*skeleton : nullptr;
    }
    AnimationState* getState() const { return state ? &*state : nullptr; }
    /// Switches the skin ("default" or a named skin such as "skin_2"). False, one log line and no
    /// change when there is no such skin.
    bool setSkin(const std::string& skinName);
    /// The current skin's name ("default" when none was set).
    std::string getSkinName() const;
    /// Shows the setup pose now; the next update poses the tracks over it again.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    /// A bone by name (its world values are in the node's space), or null.
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;

    // tracks
    /// Plays `name` on a track, replacing what plays there. Null (one log line) when unknown.
    /// The entry stays valid at least until the end of the frame.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` after the track's last entry (see AnimationState::addAnimation for delay).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    /// The entry playing on a track, or null.
    TrackEntry* getCurrent(int track = 0) const;
    void clearTracks();
    void clearTrack(int track = 0);
    /// Multiplies the time the tracks advance by (default 1).
    void setTimeScale(float scale);
    float getTimeScale() const;

    // listeners (node-wide: every entry of every track)
    void setStartListener(TrackListener fn) { startListener = std::move(fn); }
    /// Each time an entry reaches its animation's end (every loop when looping).
    void setCompleteListener(TrackListener fn) { completeListener = std::move(fn); }
    /// Once per entry: replaced, cleared, followed by a queued entry, or played through.
    void setEndListener(TrackListener fn) { endListener = std::move(fn); }
    // listeners of one entry (run before the node-wide ones)
    void setTrackStartListener(TrackEntry* entry, TrackListener fn);
    void setTrackCompleteListener(TrackEntry* entry, TrackListener fn);
    void setTrackEndListener(TrackEntry* entry, TrackListener fn);

    // node
    void onEnter() override;
    /// Advances the tracks by dt seconds; listeners run inside. The pose follows when it is read
    /// or drawn.
    void update(float dt) override;
    void draw(Renderer* renderer, const DrawContext& context) override;
    /// The bounds of the attachments as posed now, in the node's space (empty without data).
    Rect getSkeletonBounds();

private:
    void onTrackEvent(TrackEntry* entry, TrackEventType type);
    void refreshPose();

    RefPtr<SkeletonData> data;
    // Held in the node (whose memory is recycled) rather than on the heap of their own. Mutable
    // as the pointers were: the accessors hand out the pose and state of a const node.
    mutable std::optional<Skeleton> skeleton;
    mutable std::optional<AnimationState> state;
    TrackListener startListener, completeListener, endListener;
    bool poseDirty = true;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

}  // namespace kb
