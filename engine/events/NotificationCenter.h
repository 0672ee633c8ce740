#pragma once
// Named notifications: observers register a callback for a name (optionally only for one sender
// object); posting calls them in registration order. Observers may add and remove observers,
// themselves included, from inside a callback.

#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"

namespace kb {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;
    static NotificationCenter* getInstance();

    /// `sender` null: every post of the name; otherwise only posts with that object.
    void addObserver(const void* target, Callback callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(const void* target, const std::string& name);
    /// Returns how many registrations were removed.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* target;
        Callback callback;
        std::string name;
        Ref* sender;
        uint64_t id;
        bool removed = false;
    };
    std::vector<Observer> observers;
    uint64_t nextId = 1;
    int posting = 0;
};

}  // namespace kb
