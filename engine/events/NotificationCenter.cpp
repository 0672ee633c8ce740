/*
 * Delivers named notifications to registered callbacks, synchronously and in the order they were
 * added. While a post is running, removal only marks observers, and the outermost post erases them
 * at its end.
 */
#include "events/NotificationCenter.h"

#include <algorithm>

namespace kb {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

// A repeated registration is ignored, so the first callback stays in use even if the new one
// differs.
void NotificationCenter::addObserver(const void* target, Callback callback, const std::string& name, Ref* sender) {
    // One registration per (target, name, sender), like the usual observer pattern.
    for (auto& o : _observers)
        if (!o.removed && o.target == target && o.name == name && o.sender == sender) return;
    _observers.push_back({target, std::move(callback), name, sender, _nextId++});
}

// Removes the target's observers of this name for every sender.
void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : _observers)
        if (o.target == target && o.name == name) o.removed = true;
    if (!_posting) std::erase_if(_observers, [](const Observer& o) { return o.removed; });
}

// Returns how many observers were newly removed; those already marked do not count.
int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (auto& o : _observers)
        if (o.target == target && !o.removed) {
            o.removed = true;
            ++n;
        }
    if (!_posting) std::erase_if(_observers, [](const Observer& o) { return o.removed; });
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++_posting;
    // Observers added by a callback wait for the next post.
    uint64_t lastId = _nextId;
    // Uses an index because a callback may add observers and make the vector reallocate.
    for (size_t i = 0; i < _observers.size(); ++i) {
        // Ids rise along the vector, so everything after this one is new too.
        if (_observers[i].id >= lastId) break;
        if (_observers[i].removed || _observers[i].name != name) continue;
        // An observer with a null sender accepts any object.
        if (_observers[i].sender && _observers[i].sender != object) continue;
        // The copy keeps the function alive if the vector reallocates during the call.
        Callback cb = _observers[i].callback;
        cb(object);
    }
    if (--_posting == 0) std::erase_if(_observers, [](const Observer& o) { return o.removed; });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(_observers.begin(), _observers.end(),
                                             [&](const Observer& o) { return !o.removed && o.name == name; }));
}

}  // namespace kb
