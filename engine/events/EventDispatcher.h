#pragma once
// Routes touches, keys and custom events to listeners in priority order: fixed priorities below
// zero first (lowest first), then scene-graph listeners with the top-most node first (the order
// the frame is drawn in, reversed), then fixed priorities above zero. Listeners may be added and
// removed, and nodes removed, from inside any callback.

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "events/Event.h"
#include "events/EventListener.h"
#include "events/Touch.h"

namespace kb {

class Node;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // registration (the dispatcher retains listeners until they are removed)
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// priority must not be 0 (0 is the scene graph's).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    size_t getListenerCount() const;

    // input from the platform (design points, y up)
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    void keyPressed(EventKeyboard::KeyCode key);
    void keyReleased(EventKeyboard::KeyCode key);
    /// Forgets every touch that is down without telling anyone (a new scene set-up in tests).
    void forgetAllTouches() { activeTouches.clear(); }
    /// Ids of the touches currently down.
    std::vector<int> getActiveTouchIds() const;
    /// The touches currently down, by id, with their last known locations (valid until they end).
    std::vector<Touch*> getActiveTouches() const;

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    /// Drops removed listeners (the director calls this once per frame).
    void updateListeners();

private:
    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);
    /// Listeners that may get the event now, in priority order.
    std::vector<EventListener*> sortedListeners(int type);
    bool isUsable(const EventListener* l) const;
    std::vector<Touch*> touchesFor(const std::vector<std::pair<int, Vec2>>& touches, bool create);
    void forgetTouches(const std::vector<Touch*>& touches);

    std::vector<RefPtr<EventListener>> listeners;
    std::unordered_map<int, RefPtr<Touch>> activeTouches;
    uint64_t nextOrder = 1;
    int dispatching = 0;
    // sortedListeners' working lists (it calls no listener), kept so that sorting for a touch
    // walks the scene without allocating once they have grown.
    struct SortScratch {
        std::vector<EventListener*> fixedLow, sceneGraph, fixedHigh;
        std::vector<Node*> drawOrder;
        std::vector<std::pair<const Node*, size_t>> ranks;  // a node's place in the draw order, by node
        std::deque<std::vector<Node*>> children;            // per depth of the scene walk
    };
    SortScratch sortScratch;
};

}  // namespace kb
