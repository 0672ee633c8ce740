#pragma once
// Listeners for touches, keys and custom events. A listener is owned by the event dispatcher once
// added. A listener with scene-graph priority follows its node: paused while the node is paused or
// off stage, removed when the node is cleaned up or destroyed.

#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "events/Event.h"

namespace kb {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    Type getType() const { return type; }
    void setEnabled(bool value) { enabled = value; }
    bool isEnabled() const { return enabled; }
    bool isPaused() const { return paused; }
    Node* getAssociatedNode() const { return node; }
    int getFixedPriority() const { return fixedPriority; }
    bool isRegistered() const { return registered; }

protected:
    explicit EventListener(Type listenerType) : type(listenerType) {}

private:
    friend class EventDispatcher;
    Type type;
    bool enabled = true;
    bool paused = true;
    bool registered = false;
    bool removed = false;
    Node* node = nullptr;   // scene-graph priority; cleared when the node goes
    int fixedPriority = 0;  // used when `node` is null
    uint64_t order = 0;
};

/// Each touch goes to the listeners in priority order until one claims it (onTouchBegan returns
/// true); the claimer alone gets its moves and its end. A swallowing claimer hides the touch from
/// every later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool value) { swallow = value; }
    bool isSwallowTouches() const { return swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow = false;
    std::vector<int> claimedTouches;
};

/// Gets every touch not swallowed by a one-by-one listener, as one list per phase (multi-touch).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return eventName; }

private:
    friend class EventDispatcher;
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    std::string eventName;
    std::function<void(EventCustom*)> callback;
};

}  // namespace kb
