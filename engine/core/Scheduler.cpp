#include "core/Scheduler.h"

#include <algorithm>

#include "core/Ref.h"

namespace kb {

namespace {
// Accumulated float steps drift; a timer due within this margin fires on this tick, so that a
// 0.5 s timer fires on the 30th tick of 1/60 s and not the 31st.
constexpr double kTimeEpsilon = 1e-5;

// The shared callbacks' blocks (control block and function together) come from a free list, so
// that objects scheduling their update as they stream in reuse the blocks of those gone before.
template <typename T> struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <typename U> RecyclingAllocator(const RecyclingAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n == 1 && freeList) {  // (never filled in sanitizer builds: see deallocate)
            Block* b = freeList;
            freeList = b->next;
            return reinterpret_cast<T*>(b);
        }
        return static_cast<T*>(::operator new(n * sizeof(T) < sizeof(Block) ? sizeof(Block) : n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n != 1 || !Ref::recyclesMemory()) {
            ::operator delete(p);
            return;
        }
        Block* b = reinterpret_cast<Block*>(p);
        b->next = freeList;
        freeList = b;
    }
    template <typename U> bool operator==(const RecyclingAllocator<U>&) const { return true; }

private:
    struct Block {
        Block* next;
    };
    static inline thread_local Block* freeList = nullptr;  // kept for the thread's life
};

}  // namespace

std::shared_ptr<const Scheduler::Callback> Scheduler::makeShared(Callback fn) {
    return std::allocate_shared<const Callback>(RecyclingAllocator<Callback>(), std::move(fn));
}

void Scheduler::reserveUpdates(size_t count) {
    updates.reserve(updates.size() + count);
    pausedTargets.reserve(pausedTargets.size() + count);
    // Blocks made and let go wait in the callbacks' free list.
    std::vector<SharedCallback> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i) made.push_back(makeShared([](float) {}));
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback fn) {
    for (auto& e : updates)
        if (e.target == target && !e.dead) {
            e.dead = true;
            needsCompaction = true;
        }
    if (pausedTarget(target)) paused = true;
    UpdateEntry entry{target, priority, nextOrder++, makeShared(std::move(fn)), paused};
    // Entries are kept sorted; a new one goes after every live entry of equal priority.
    auto it = std::upper_bound(updates.begin(), updates.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    if (ticking > 0) {
        // Inserting while update() walks the vector would invalidate it; new entries wait for the
        // next tick in any case, so append and re-sort after the walk.
        updates.push_back(std::move(entry));
        needsCompaction = true;
        needsSort = true;
    } else {
        updates.insert(it, std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : updates)
        if (e.target == target && !e.dead) {
            e.dead = true;
            needsCompaction = true;
        }
    if (ticking == 0) compact();
}

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key) {
    for (auto& t : timers)
        if (!t.dead && t.target == target && t.key == key) return &t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key) const {
    for (auto& t : timers)
        if (!t.dead && t.target == target && t.key == key) return &t;
    return nullptr;
}

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (pausedTarget(target)) paused = true;
    auto shared = makeShared(std::move(fn));
    if (Timer* existing = findTimer(target, key)) {
        if (running > 0) retired.push_back(std::move(existing->fn));  // it may be the one running
        existing->fn = std::move(shared);
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        existing->useDelay = delay > 0;
        return;
    }
    Timer timer{target, key, std::move(shared), interval, repeat, delay, 0, 0, delay > 0, paused};
    timer.id = nextTimerId++;
    timers.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, Callback fn, float delay, bool paused) {
    schedule(target, key, std::move(fn), 0, 0, delay, paused);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) {
        t->dead = true;
        needsCompaction = true;
    }
    if (ticking == 0) compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& e : updates)
        if (e.target == target) e.dead = true;
    for (auto& t : timers)
        if (t.target == target) t.dead = true;
    std::erase(pausedTargets, target);
    needsCompaction = true;
    if (ticking == 0) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : updates)
        if (e.priority != kPrioritySystem) e.dead = true;
    for (auto& t : timers) t.dead = true;
    needsCompaction = true;
    if (ticking == 0) compact();
}

bool Scheduler::pausedTarget(const void* target) const {
    return std::binary_search(pausedTargets.begin(), pausedTargets.end(), target);
}

void Scheduler::pauseTarget(const void* target) {
    auto at = std::lower_bound(pausedTargets.begin(), pausedTargets.end(), target);
    if (at == pausedTargets.end() || *at != target) pausedTargets.insert(at, target);
    for (auto& e : updates)
        if (e.target == target) e.paused = true;
    for (auto& t : timers)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto at = std::lower_bound(pausedTargets.begin(), pausedTargets.end(), target);
    if (at != pausedTargets.end() && *at == target) pausedTargets.erase(at);
    for (auto& e : updates)
        if (e.target == target) e.paused = false;
    for (auto& t : timers)
        if (t.target == target) t.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const { return pausedTarget(target); }

// While any callback runs, no callback is destroyed: removed entries wait for compact() and a
// timer's replaced callback waits in retired, so the running one is called without a copy.
inline void Scheduler::call(const Callback& fn, double dt) {
    ++running;
    fn(static_cast<float>(dt));
    if (--running == 0 && !retired.empty()) retired.clear();
}

void Scheduler::runTimer(Timer& timer, double dt) {
    timer.elapsed += dt;
    // The callback may unschedule or reschedule anything, this timer included, and may grow
    // timers: it is looked up again afterwards.
    auto fire = [this](const Timer& which, double step) { call(*which.fn, step); };
    const uint64_t id = timer.id;
    size_t index = static_cast<size_t>(&timer - timers.data());
    auto current = [&]() -> Timer* {
        if (index < timers.size() && !timers[index].dead && timers[index].id == id) return &timers[index];
        return nullptr;
    };
    if (timer.useDelay) {
        if (timer.elapsed + kTimeEpsilon < timer.delay) return;
        double step = timer.delay;
        timer.elapsed -= timer.delay;
        timer.useDelay = false;
        timer.timesExecuted++;
        bool finished = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
        if (finished) timer.dead = true, needsCompaction = true;
        fire(timer, step);
        if (finished || !current()) return;
        if (timer.interval <= 0) {
            timers[index].elapsed = 0;
            return;
        }
    }
    Timer* t = current();
    while (t) {
        double interval = t->interval > 0 ? t->interval : t->elapsed;
        if (t->elapsed + kTimeEpsilon < interval || (t->interval <= 0 && t->elapsed <= 0)) break;
        t->elapsed -= interval;
        if (t->elapsed < 0) t->elapsed = 0;
        t->timesExecuted++;
        bool finished = t->repeat != kRepeatForever && t->timesExecuted > t->repeat;
        if (finished) t->dead = true, needsCompaction = true;
        fire(*t, interval);
        if (finished) break;
        t = current();
        if (t && t->interval <= 0) break;  // every-tick timers fire once per tick
    }
}

void Scheduler::update(float rawDt) {
    const double dt = static_cast<double>(rawDt) * timeScale;
    ++ticking;
    const uint64_t firstNew = nextOrder;  // entries scheduled from here on wait for the next tick
    for (size_t i = 0, n = updates.size(); i < n && i < updates.size(); ++i) {
        const UpdateEntry& e = updates[i];  // (a callback may grow the list: read again each time)
        if (e.dead || e.paused || e.order >= firstNew) continue;
        call(*e.fn, dt);
    }
    // Timers the updates above scheduled run in this pass; those a timer schedules wait for the
    // next tick (the pass walks the timers there when it began).
    for (size_t i = 0, n = timers.size(); i < n && i < timers.size(); ++i) {
        Timer& t = timers[i];
        if (t.dead || t.paused) continue;
        runTimer(t, dt);
    }
    --ticking;
    compact();
}

void Scheduler::compact() {
    if (!needsCompaction || running > 0) return;
    needsCompaction = false;
    std::erase_if(updates, [](const UpdateEntry& e) { return e.dead; });
    if (needsSort) {
        needsSort = false;
        // (priority, order) is unique per entry, so a plain sort keeps the order stable_sort
        // would, without the scratch buffer stable_sort allocates.
        std::sort(updates.begin(), updates.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
    }
    std::erase_if(timers, [](const Timer& t) { return t.dead; });
}

}  // namespace kb
