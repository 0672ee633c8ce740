#pragma once
// Per-frame updates and timed callbacks, keyed by target.
//
// Order in one tick: update callbacks by priority (lower first; equal priorities in the order they
// were scheduled), then timers in the order they were scheduled. Callbacks may schedule and
// unschedule anything, their own entry included: a new entry first runs on the next tick, a
// removed one never runs again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kb {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
    /// The priority of engine systems that must run before game updates (actions).
    static constexpr int kPrioritySystem = INT32_MIN;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Advances every entry by dt seconds (times the time scale).
    void update(float dt);

    /// Calls fn every tick with the frame's dt. One update entry per target: scheduling again replaces it.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback fn);
    void unscheduleUpdate(const void* target);
    /// Room for `count` more update entries (their lists and their callbacks' blocks), so that
    /// objects scheduling their update in play take no memory from the heap (for a level's load).
    void reserveUpdates(size_t count);

    /// Calls fn every `interval` seconds (0 = every tick), first after `delay`, `repeat` + 1 times
    /// in all (kRepeatForever for ever). Scheduling an existing (target, key) replaces its settings.
    void schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat, float delay,
                  bool paused);
    /// Calls fn once after delay seconds.
    void scheduleOnce(const void* target, const std::string& key, Callback fn, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    /// Removes the target's update entry and all its timers.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    /// A paused target's entries keep their state and do not run until resumed.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { timeScale = scale; }
    float getTimeScale() const { return timeScale; }

private:
    // Callbacks are shared blocks, and none is destroyed while a callback runs (an entry may be
    // replaced or removed from inside): a tick calls each where it lies, without a copy.
    using SharedCallback = std::shared_ptr<const Callback>;
    struct UpdateEntry {
        const void* target;
        int priority;
        uint64_t order;
        SharedCallback fn;
        bool paused;
        bool dead = false;
    };
    struct Timer {
        const void* target;
        std::string key;
        SharedCallback fn;
        double interval;
        unsigned repeat;
        double delay;
        double elapsed = 0;
        unsigned timesExecuted = 0;
        bool useDelay;
        bool paused;
        bool dead = false;
        uint64_t id = 0;  // unique per scheduling: tells this timer from a later one of the same key
    };
    static SharedCallback makeShared(Callback fn);
    void call(const Callback& fn, double dt);
    Timer* findTimer(const void* target, const std::string& key);
    const Timer* findTimer(const void* target, const std::string& key) const;
    void runTimer(Timer& timer, double dt);
    bool pausedTarget(const void* target) const;
    void compact();

    std::vector<UpdateEntry> updates;        // sorted by (priority, order)
    std::vector<Timer> timers;               // in scheduling order
    std::vector<const void*> pausedTargets;  // sorted; a vector so pausing reuses its storage
    uint64_t nextOrder = 0;
    uint64_t nextTimerId = 1;
    float timeScale = 1.0f;
    int ticking = 0;                      // ticks under way (a callback may run a tick inside one)
    int running = 0;                      // callbacks running now (nested ticks included)
    std::vector<SharedCallback> retired;  // replaced while running; let go once none runs
    bool needsCompaction = false;
    bool needsSort = false;  // entries were appended out of order during an update
};

}  // namespace kb
