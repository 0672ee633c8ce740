/*
 * Keeps observers in one list, in order of registration, and calls the matching ones when a name
 * is posted. While a post is running, removal only marks an entry, since erasing would shift the
 * indexes the loop walks by. The outermost post erases the marked entries when posting falls back
 * to zero.
 */
#include "events/NotificationCenter.h"

#include <algorithm>

namespace kb {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(const void* target, Callback callback, const std::string& name, Ref* sender) {
    // One registration per (target, name, sender), like the usual observer pattern.
    for (auto& o : observers)
        if (!o.removed && o.target == target && o.name == name && o.sender == sender) return;
    observers.push_back({target, std::move(callback), name, sender, nextId++});
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : observers)
        if (o.target == target && o.name == name) o.removed = true;
    if (!posting) std::erase_if(observers, [](const Observer& o) { return o.removed; });
}

int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    // Entries already marked are skipped, so a second call during the same post does not count
    // them again.
    for (auto& o : observers)
        if (o.target == target && !o.removed) {
            o.removed = true;
            ++n;
        }
    if (!posting) std::erase_if(observers, [](const Observer& o) { return o.removed; });
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting;
    // Observers added by a callback wait for the next post.
    uint64_t lastId = nextId;
    for (size_t i = 0; i < observers.size(); ++i) {
        // Ids rise along the list, so the first new one ends the loop: with nextId at 4 on entry,
        // an observer added meanwhile has id 4.
        if (observers[i].id >= lastId) break;
        if (observers[i].removed || observers[i].name != name) continue;
        if (observers[i].sender && observers[i].sender != object) continue;
        // Copied because the callback may add an observer, which can move the vector's elements
        // while it runs.
        Callback cb = observers[i].callback;
        cb(object);
    }
    if (--posting == 0) std::erase_if(observers, [](const Observer& o) { return o.removed; });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(observers.begin(), observers.end(),
                                             [&](const Observer& o) { return !o.removed && o.name == name; }));
}

}  // namespace kb
