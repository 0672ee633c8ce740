#pragma once
// Tracks of animations over one skeleton: what plays on each track, what is queued after it,
// and the start / complete / end notifications.
//
// Times are seconds. Each track plays one entry; setAnimation replaces it at once (no cross-fade),
// addAnimation queues an entry after the last one. Complete fires each time an entry reaches the
// end of its animation (every loop for a looping entry, once otherwise). End fires exactly once
// per started entry: when it is replaced, cleared, followed by a queued entry, or — not looping
// and nothing queued — when it has played through; such a finished entry stays current, holding
// its last pose, until something replaces it.
//
// Notifications are collected while the tracks are walked and delivered afterwards, entry
// listener first, then the state's listener. A listener may set, add or clear animations; those
// changes are applied at once and their own notifications are delivered in the same pass.

#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "skeleton/SkeletonData.h"

namespace kb {

class Skeleton;
class TrackEntry;

enum class TrackEventType { START, COMPLETE, END };

/// A listener for one kind of notification; the entry is valid for the duration of the call
/// (retain it to keep it longer).
using TrackListener = std::function<void(TrackEntry* entry)>;

class TrackEntry : public Ref {
public:
    TrackEntry() = default;
    bool init() { return true; }

    const AnimationClip* getAnimation() const { return animation; }
    const std::string& getAnimationName() const { return animation->getName(); }
    int getTrackIndex() const { return trackIndex; }
    bool getLoop() const { return loop; }
    void setLoop(bool looping) { loop = looping; }
    /// Seconds this entry has played (grows past the duration; loops wrap getAnimationTime).
    float getTrackTime() const { return trackTime; }
    /// The time within the animation that is shown.
    float getAnimationTime() const;
    /// Multiplies the time that passes for this entry (default 1).
    float getTimeScale() const { return timeScale; }
    void setTimeScale(float scale) { timeScale = scale; }
    /// Queued entry: seconds into the previous entry at which this one starts. Current entry:
    /// seconds left before it starts.
    float getDelay() const { return delay; }
    /// The entry queued after this one, or null.
    TrackEntry* getNext() const { return next.get(); }
    /// True once end has been delivered (or queued for delivery).
    bool isEnded() const { return ended; }

    void setStartListener(TrackListener fn) { startListener = std::move(fn); }
    void setCompleteListener(TrackListener fn) { completeListener = std::move(fn); }
    void setEndListener(TrackListener fn) { endListener = std::move(fn); }

private:
    friend class AnimationState;
    const AnimationClip* animation = nullptr;
    RefPtr<SkeletonData> data;  // keeps the animation alive as long as the entry
    int trackIndex = 0;
    bool loop = false;
    float trackTime = 0;
    float timeScale = 1;
    float delay = 0;
    bool started = false;
    bool completedOnce = false;
    bool ended = false;
    // Loops played when the track time was loopsAt (a looping entry's last advance): the next
    // advance starts from there and, within the same loop, needs no second count.
    float loopsAt = 0;
    double loops = 0;
    RefPtr<TrackEntry> next;
    TrackListener startListener, completeListener, endListener;
};

class AnimationState {
public:
    /// The data must outlive the state (the node that owns both keeps it alive).
    explicit AnimationState(SkeletonData* data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    ~AnimationState();

    /// Plays an animation on a track, replacing what plays there (its end fires) and dropping
    /// what was queued. Null, one log line and no change when the data has no such animation.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const AnimationClip* animation, bool loop);
    /// Queues an animation after the track's last entry. delay > 0: seconds after that entry
    /// starts; delay <= 0: when it ends (its current loop, for a looping entry) plus delay. On an
    /// empty track it starts at once (after delay, if positive). Null and one log line when the
    /// animation is unknown.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const AnimationClip* animation, bool loop, float delay);
    /// Ends what plays on the track and drops what was queued; from the next apply the track
    /// adds nothing to the pose.
    void clearTrack(int track);
    void clearTracks();
    /// The entry playing on a track, or null.
    TrackEntry* getCurrent(int track) const;
    int getTrackCount() const { return static_cast<int>(tracks.size()); }

    /// Advances every track by dt seconds (times the time scale) and delivers notifications.
    void update(float dt) {
        advanceTracks(dt);
        deliver();
    }
    /// The halves of update, for an owner that must stay alive while listeners run: advances the
    /// tracks, queueing their notifications; then delivers what is queued (nothing in most frames).
    void advanceTracks(float dt);
    bool hasUndelivered() const { return !events.empty(); }
    void deliver() {
        if (!events.empty()) drain();
    }
    /// Poses the skeleton from the setup pose with every track's current entry, lower tracks first.
    void apply(Skeleton& skeleton) const;

    /// Tracks and notifications per pass a state has room for from the start (its lists come from
    /// states gone before when they have that much room).
    static constexpr size_t kTracksReserved = 2, kEventsReserved = 8;

    /// Multiplies the time passed to update (default 1).
    void setTimeScale(float scale) { timeScale = scale; }
    float getTimeScale() const { return timeScale; }

    /// Called for every notification of every entry, after the entry's own listener.
    void setListener(std::function<void(TrackEntry*, TrackEventType)> fn) { listener = std::move(fn); }

private:
    struct Event {
        TrackEventType type;
        RefPtr<TrackEntry> entry;
    };
    RefPtr<TrackEntry> makeEntry(int track, const AnimationClip* animation, bool loop);
    void setCurrent(int track, RefPtr<TrackEntry> entry);
    void endEntry(TrackEntry* entry);
    void queue(TrackEventType type, TrackEntry* entry) { events.push_back({type, entry}); }
    /// Advances one current entry by delta seconds of its own time, queueing its completions.
    void advance(TrackEntry* entry, float delta);
    void drain();
    const AnimationClip* findAnimation(const std::string& name) const;

    SkeletonData* data;
    std::vector<RefPtr<TrackEntry>> tracks;
    std::vector<Event> events;
    std::function<void(TrackEntry*, TrackEventType)> listener;
    float timeScale = 1;
    bool draining = false;
};

}  // namespace kb
