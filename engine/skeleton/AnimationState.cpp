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
    float duration = _animation->getDuration();
    if (duration <= 0) return 0;
    if (_loop) return std::fmod(_trackTime, duration);
    return std::min(_trackTime, duration);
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
AnimationState::AnimationState(SkeletonData* data)
    : _data(data), _tracks(takeRoom<RefPtr<TrackEntry>>(kTracksReserved)), _events(takeRoom<Event>(kEventsReserved)) {}

AnimationState::~AnimationState() {
    // No notifications while the owner is being destroyed: listeners could reach into it.
    _events.clear();
    _tracks.clear();
    VectorStash<Event>::give(std::move(_events));
    VectorStash<RefPtr<TrackEntry>>::give(std::move(_tracks));
}

const AnimationClip* AnimationState::findAnimation(const std::string& name) const {
    const AnimationClip* animation = _data ? _data->findAnimation(name) : nullptr;
    if (!animation)
        KB_LOGE(kTag, "%s: no animation named \"%s\"", _data ? _data->getName().c_str() : "(no skeleton)",
                name.c_str());
    return animation;
}

RefPtr<TrackEntry> AnimationState::makeEntry(int track, const AnimationClip* animation, bool loop) {
    RefPtr<TrackEntry> entry = createAutoreleased<TrackEntry>();
    entry->_animation = animation;
    entry->_data = _data;
    entry->_trackIndex = track;
    entry->_loop = loop;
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
    while (last && last->_next) last = last->_next.get();
    if (!last) {
        entry->_delay = std::max(delay, 0.f);
        setCurrent(track, entry);
        drain();
        return entry.get();
    }
    if (delay <= 0) {
        float duration = last->_animation->getDuration();
        if (duration > 0) {
            if (last->_loop) delay += duration * (1 + std::floor(last->_trackTime / duration));
            else delay += std::max(duration, last->_trackTime);
        } else {
            delay += last->_trackTime;
        }
    }
    entry->_delay = std::max(delay, 0.f);
    last->_next = entry;
    return entry.get();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(_tracks.size()) || !_tracks[track]) return;
    RefPtr<TrackEntry> old = _tracks[track];
    old->_next = nullptr;
    _tracks[track] = nullptr;
    endEntry(old.get());
    drain();
}

void AnimationState::clearTracks() {
    bool wasDraining = _draining;
    _draining = true;  // one delivery pass for all tracks
    for (int i = 0; i < static_cast<int>(_tracks.size()); ++i) clearTrack(i);
    _draining = wasDraining;
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(_tracks.size())) return nullptr;
    return _tracks[track].get();
}

void AnimationState::setCurrent(int track, RefPtr<TrackEntry> entry) {
    if (track >= static_cast<int>(_tracks.size())) _tracks.resize(track + 1);
    RefPtr<TrackEntry> old = _tracks[track];
    _tracks[track] = entry;
    if (old) {
        old->_next = nullptr;  // queued entries that never started go without notifications
        endEntry(old.get());
    }
    entry->_started = true;
    queue(TrackEventType::START, entry.get());
}

void AnimationState::endEntry(TrackEntry* entry) {
    if (entry->_ended) return;
    entry->_ended = true;
    queue(TrackEventType::END, entry);
}

void AnimationState::advance(TrackEntry* entry, float delta) {
    float last = entry->_trackTime;
    float now = last + delta;
    entry->_trackTime = now;
    float duration = entry->_animation->getDuration();
    if (entry->_loop) {
        double loops = 0;
        if (duration <= 0) {
            loops = delta > 0 ? 1 : 0;
        } else {
            const double before = last == entry->_loopsAt ? entry->_loops : std::floor(double(last) / duration);
            const double played = double(now) / duration;
            const double after = played >= before && played < before + 1 ? before : std::floor(played);
            entry->_loopsAt = now;
            entry->_loops = after;
            loops = after - before;
        }
        loops = std::clamp(loops, 0.0, double(kMaxCompletionsPerUpdate));
        for (int i = 0; i < static_cast<int>(loops); ++i) queue(TrackEventType::COMPLETE, entry);
    } else if (!entry->_completedOnce && now >= duration) {
        entry->_completedOnce = true;
        queue(TrackEventType::COMPLETE, entry);
    }
}

void AnimationState::advanceTracks(float dt) {
    dt *= _timeScale;
    // Nothing outside runs during the walk (listeners wait for deliver), so plain pointers hold.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* entry = _tracks[i].get();
        if (!entry) continue;
        float delta = dt * entry->_timeScale;
        if (entry->_delay > 0) {
            entry->_delay -= delta;
            if (entry->_delay > 0) continue;
            delta = -entry->_delay;
            entry->_delay = 0;
        }
        while (true) {
            TrackEntry* next = entry->_next.get();
            if (next && entry->_trackTime + delta >= next->_delay) {
                // The queued entry takes over exactly where it was scheduled; the rest of this
                // frame's time is its first.
                float step = std::max(next->_delay - entry->_trackTime, 0.f);
                advance(entry, step);
                float leftover = entry->_timeScale > 0 ? (delta - step) / entry->_timeScale : 0.f;
                endEntry(entry);
                _tracks[i] = std::move(entry->_next);  // the old entry lives on in its end notification
                next->_delay = 0;
                next->_trackTime = 0;
                next->_started = true;
                queue(TrackEventType::START, next);
                entry = next;
                delta = leftover * entry->_timeScale;
                continue;
            }
            advance(entry, delta);
            if (!entry->_loop && !next && entry->_trackTime >= entry->_animation->getDuration()) endEntry(entry);
            break;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    skeleton.setToSetupPose();
    for (const RefPtr<TrackEntry>& entry : _tracks) {
        if (!entry || entry->_delay > 0) continue;
        entry->_animation->apply(skeleton, entry->getAnimationTime());
    }
}

void AnimationState::drain() {
    if (_draining) return;
    _draining = true;
    // Listeners may queue more notifications (by setting animations); they are delivered in the
    // same pass, in order. Copies keep each listener alive while it runs, even if it replaces itself.
    for (size_t i = 0; i < _events.size(); ++i) {
        TrackEventType type = _events[i].type;
        RefPtr<TrackEntry> entry = _events[i].entry;
        TrackListener own = type == TrackEventType::START      ? entry->_startListener
                            : type == TrackEventType::COMPLETE ? entry->_completeListener
                                                               : entry->_endListener;
        if (own) own(entry.get());
        if (_listener) {
            auto shared = _listener;
            shared(entry.get(), type);
        }
        if (type == TrackEventType::END) {
            // Nothing more is delivered for an ended entry; drop what its listeners captured.
            entry->_startListener = nullptr;
            entry->_completeListener = nullptr;
            entry->_endListener = nullptr;
        }
    }
    _events.clear();
    _draining = false;
}

}  // namespace kb
