#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/VectorStash.h"
#include "skeleton/Skeleton.h"

namespace kb {

namespace {
constexpr const char* kTag = "AnimationState";
// A frame that spans more loops than this (a huge dt on a tiny loop) reports only this many.
constexpr int kMaxCompletionsPerUpdate = 100;
}  // namespace

float TrackEntry::getAnimationTime() const {
    float duration = animation->getDuration();
    if (duration <= 0) return 0;
    if (loop) return std::fmod(trackTime, duration);
    return std::min(trackTime, duration);
}

namespace {
// Storage for at least n elements, taken from what states gone before gave back, left empty.
template <typename T> std::vector<T> takeRoom(size_t n) {
    std::vector<T> v = VectorStash<T>::take(n);
    v.clear();
    return v;
}
}  // namespace

// The lists take the storage of states gone before (skeletons stream in and out with their
// objects), so a new state's first animations allocate nothing: room for the tracks and the
// notifications a game object's node uses (as SkeletonAnimation::reserveInstances leaves).
AnimationState::AnimationState(SkeletonData* skeletonData)
    : data(skeletonData),
      tracks(takeRoom<RefPtr<TrackEntry>>(kTracksReserved)),
      events(takeRoom<Event>(kEventsReserved)) {}

AnimationState::~AnimationState() {
    // No notifications while the owner is being destroyed: listeners could reach into it.
    events.clear();
    tracks.clear();
    VectorStash<Event>::give(std::move(events));
    VectorStash<RefPtr<TrackEntry>>::give(std::move(tracks));
}

const AnimationClip* AnimationState::findAnimation(const std::string& name) const {
    const AnimationClip* animation = data ? data->findAnimation(name) : nullptr;
    if (!animation)
        KB_LOGE(kTag, "%s: no animation named \"%s\"", data ? data->getName().c_str() : "(no skeleton)", name.c_str());
    return animation;
}

RefPtr<TrackEntry> AnimationState::makeEntry(int track, const AnimationClip* animation, bool loop) {
    RefPtr<TrackEntry> entry = createAutoreleased<TrackEntry>();
    entry->animation = animation;
    entry->data = data;
    entry->trackIndex = track;
    entry->loop = loop;
    return entry;
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    return setAnimation(track, findAnimation(name), loop);
}

TrackEntry* AnimationState::setAnimation(int track, const AnimationClip* animation, bool loop) {
    if (!animation) return nullptr;
    if (track < 0) {
        KB_LOGE(kTag, "setAnimation: track %d is not a track", track);
        return nullptr;
    }
    RefPtr<TrackEntry> entry = makeEntry(track, animation, loop);
    // The track is switched before any listener runs, so a listener sees the new entry as current.
    // Called from inside a listener, the drain below does nothing and the running pass delivers
    // both notifications.
    setCurrent(track, entry);
    drain();
    return entry.get();  // the autorelease pool keeps it valid even if a listener replaced it
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return addAnimation(track, findAnimation(name), loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, const AnimationClip* animation, bool loop, float delay) {
    if (!animation) return nullptr;
    if (track < 0) {
        KB_LOGE(kTag, "addAnimation: track %d is not a track", track);
        return nullptr;
    }
    RefPtr<TrackEntry> entry = makeEntry(track, animation, loop);
    TrackEntry* last = getCurrent(track);
    while (last && last->next) last = last->next.get();
    if (!last) {
        entry->delay = std::max(delay, 0.f);
        setCurrent(track, entry);
        drain();
        return entry.get();
    }
    if (delay <= 0) {
        float duration = last->animation->getDuration();
        if (duration > 0) {
            if (last->loop) delay += duration * (1 + std::floor(last->trackTime / duration));
            else delay += std::max(duration, last->trackTime);
        } else {
            delay += last->trackTime;
        }
    }
    entry->delay = std::max(delay, 0.f);
    last->next = entry;
    return entry.get();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks.size()) || !tracks[track]) return;
    RefPtr<TrackEntry> old = tracks[track];
    old->next = nullptr;
    tracks[track] = nullptr;
    endEntry(old.get());
    drain();
}

void AnimationState::clearTracks() {
    bool wasDraining = draining;
    draining = true;  // one delivery pass for all tracks
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) clearTrack(i);
    draining = wasDraining;
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks.size())) return nullptr;
    return tracks[track].get();
}

void AnimationState::setCurrent(int track, RefPtr<TrackEntry> entry) {
    if (track >= static_cast<int>(tracks.size())) tracks.resize(track + 1);
    RefPtr<TrackEntry> old = tracks[track];
    tracks[track] = entry;
    if (old) {
        old->next = nullptr;  // queued entries that never started go without notifications
        endEntry(old.get());
    }
    entry->started = true;
    queue(TrackEventType::START, entry.get());
}

void AnimationState::endEntry(TrackEntry* entry) {
    if (entry->ended) return;
    entry->ended = true;
    queue(TrackEventType::END, entry);
}

void AnimationState::advance(TrackEntry* entry, float delta) {
    float last = entry->trackTime;
    float now = last + delta;
    entry->trackTime = now;
    float duration = entry->animation->getDuration();
    if (entry->loop) {
        double loops = 0;
        if (duration <= 0) {
            loops = delta > 0 ? 1 : 0;
        } else {
            const double before = last == entry->loopsAt ? entry->loops : std::floor(double(last) / duration);
            const double played = double(now) / duration;
            const double after = played >= before && played < before + 1 ? before : std::floor(played);
            entry->loopsAt = now;
            entry->loops = after;
            loops = after - before;
        }
        loops = std::clamp(loops, 0.0, double(kMaxCompletionsPerUpdate));
        for (int i = 0; i < static_cast<int>(loops); ++i) queue(TrackEventType::COMPLETE, entry);
    } else if (!entry->completedOnce && now >= duration) {
        entry->completedOnce = true;
        queue(TrackEventType::COMPLETE, entry);
    }
}

void AnimationState::advanceTracks(float dt) {
    dt *= timeScale;
    // Nothing outside runs during the walk (listeners wait for deliver), so plain pointers hold.
    for (size_t i = 0; i < tracks.size(); ++i) {
        TrackEntry* entry = tracks[i].get();
        if (!entry) continue;
        float delta = dt * entry->timeScale;
        if (entry->delay > 0) {
            entry->delay -= delta;
            if (entry->delay > 0) continue;
            delta = -entry->delay;
            entry->delay = 0;
        }
        while (true) {
            TrackEntry* next = entry->next.get();
            if (next && entry->trackTime + delta >= next->delay) {
                // The queued entry takes over exactly where it was scheduled; the rest of this
                // frame's time is its first.
                float step = std::max(next->delay - entry->trackTime, 0.f);
                advance(entry, step);
                float leftover = entry->timeScale > 0 ? (delta - step) / entry->timeScale : 0.f;
                endEntry(entry);
                tracks[i] = std::move(entry->next);  // the old entry lives on in its end notification
                next->delay = 0;
                next->trackTime = 0;
                next->started = true;
                queue(TrackEventType::START, next);
                entry = next;
                delta = leftover * entry->timeScale;
                continue;
            }
            advance(entry, delta);
            if (!entry->loop && !next && entry->trackTime >= entry->animation->getDuration()) endEntry(entry);
            break;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    skeleton.setToSetupPose();
    for (const RefPtr<TrackEntry>& entry : tracks) {
        if (!entry || entry->delay > 0) continue;
        entry->animation->apply(skeleton, entry->getAnimationTime());
    }
}

void AnimationState::drain() {
    if (draining) return;
    draining = true;
    // Listeners may queue more notifications (by setting animations); they are delivered in the
    // same pass, in order. Copies keep each listener alive while it runs, even if it replaces itself.
    for (size_t i = 0; i < events.size(); ++i) {
        TrackEventType type = events[i].type;
        RefPtr<TrackEntry> entry = events[i].entry;
        TrackListener own = type == TrackEventType::START      ? entry->startListener
                            : type == TrackEventType::COMPLETE ? entry->completeListener
                                                               : entry->endListener;
        if (own) own(entry.get());
        if (listener) {
            auto shared = listener;
            shared(entry.get(), type);
        }
        if (type == TrackEventType::END) {
            // Nothing more is delivered for an ended entry; drop what its listeners captured.
            entry->startListener = nullptr;
            entry->completeListener = nullptr;
            entry->endListener = nullptr;
        }
    }
    events.clear();
    draining = false;
}

}  // namespace kb
