/*
 * Registers listeners and delivers touch, key and custom events to them: negative fixed priorities
 * first, then scene-graph listeners from the top-most node down, then positive fixed priorities.
 * Raw touches become Touch objects kept in activeTouches from begin to end or cancel, and are sent
 * as one event per call. Each dispatch walks a sorted snapshot of the usable listeners and raises
 * the dispatching counter meanwhile. Removing a listener during a dispatch only marks it, and
 * updateListeners drops the marked ones when the outermost dispatch ends.
 */
#include "events/EventDispatcher.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "events/EventListener.h"
#include "events/Touch.h"

namespace kb {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    // The creating reference goes to the autorelease pool, so a listener lasts only if something
    // else, such as the dispatcher's list, holds it.
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom();
    l->eventName = eventName;
    l->callback = std::move(callback);
    l->autorelease();
    return l;
}

EventDispatcher::~EventDispatcher() {
    // A listener may outlive the dispatcher through someone else's reference, so its unretained
    // node pointer is cleared.
    for (auto& l : listeners) l->node = nullptr;
    listeners.clear();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    assert(!listener->registered && "this listener is already added; create a new one (or remove it first)");
    // Keeps a second add harmless where assert is compiled out: listed twice, the listener would
    // be called twice per event.
    if (listener->registered) return;
    listener->node = node;
    listener->fixedPriority = 0;
    // A listener added to a node that is not running or is paused starts out paused, and gets
    // nothing until resumeEventListenersForTarget is called for the node.
    listener->paused = !node->isRunning() || Director::getInstance()->getScheduler()->isTargetPaused(node);
    listener->registered = true;
    listener->removed = false;
    listener->order = nextOrder++;
    listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    assert(priority != 0 && "fixed priority 0 is reserved for scene-graph listeners");
    if (listener->registered) return;
    listener->node = nullptr;
    // Where assert is compiled out, 0 becomes 1, which places the listener after the scene-graph
    // ones, among the positive priorities.
    listener->fixedPriority = priority == 0 ? 1 : priority;
    listener->paused = false;
    listener->registered = true;
    listener->removed = false;
    listener->order = nextOrder++;
    listeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered) return;
    listener->registered = false;
    // The flags make isUsable refuse the listener at once, even for a dispatch already under way;
    // the list itself is left alone until no dispatch runs.
    listener->removed = true;
    listener->node = nullptr;
    if (dispatching == 0) updateListeners();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    bool any = false;
    for (auto& l : listeners)
        if (l->node == node && l->registered) {
            l->registered = false;
            l->removed = true;
            l->node = nullptr;
            any = true;
        }
    // Compacted once after the loop, since erasing inside it would disturb the iteration.
    if (any && dispatching == 0) updateListeners();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners) {
        l->registered = false;
        l->removed = true;
        l->node = nullptr;
    }
    if (dispatching == 0) updateListeners();
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (auto& l : listeners)
        if (l->node == node) l->paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (auto& l : listeners)
        if (l->node == node) l->paused = false;
}

size_t EventDispatcher::getListenerCount() const {
    // Listeners removed during a dispatch may still be in the list, so its size would count too
    // many.
    return static_cast<size_t>(std::count_if(listeners.begin(), listeners.end(),
                                             [](const RefPtr<EventListener>& l) { return l->registered; }));
}

void EventDispatcher::updateListeners() {
    // A nested dispatch also ends by calling this, and then the counter is still above 0, so the
    // erasing is left to the outermost one.
    if (dispatching) return;
    std::erase_if(listeners, [](const RefPtr<EventListener>& l) { return l->removed; });
}

// Tested when the snapshot is made and again right before each call, because an earlier callback
// may have removed, disabled or paused the listener.
bool EventDispatcher::isUsable(const EventListener* l) const {
    return l->registered && !l->removed && l->enabled && !l->paused;
}

namespace {

// Stable by local z, in place: children lists are short and nearly always in order already.
void sortByLocalZ(std::vector<Node*>& nodes) {
    // Insertion sort; the strict comparison keeps equal siblings in their order. Local z 0, 2, -1,
    // 0 becomes -1, 0, 0, 2, with the first 0 still ahead of the last.
    for (size_t i = 1; i < nodes.size(); ++i) {
        Node* n = nodes[i];
        size_t j = i;
        for (; j > 0 && n->getLocalZOrder() < nodes[j - 1]->getLocalZOrder(); --j) nodes[j] = nodes[j - 1];
        nodes[j] = n;
    }
}

// Draw order of every node of the running scene (hidden ones included, they may still listen): local z among siblings (negative ones before
// their parent), then stable by global z, as the frame is drawn. `lists` holds a children list
// per depth of the walk (a deque: deeper lists added never move the ones in use).
void collectDrawOrder(Node* node, std::vector<Node*>& out, std::deque<std::vector<Node*>>& lists, size_t depth) {
    if (lists.size() <= depth) lists.emplace_back();
    std::vector<Node*>& children = lists[depth];
    // Sorted in a copy, so the node's own list keeps its order. The copy at this depth stays in
    // use during the recursion, which writes only to deeper lists.
    children.assign(node->getChildren().begin(), node->getChildren().end());
    sortByLocalZ(children);
    size_t i = 0;
    // With children at -1 and 0, the result is the -1 child's subtree, then the node, then the 0
    // child's subtree.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], out, lists, depth + 1);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out, lists, depth + 1);
}

}  // namespace

// Builds the call order for one listener type. The scratch lists keep their storage between calls,
// while the result is a separate vector, because a callback may dispatch again and refill the
// scratch while the caller still walks its result.
std::vector<EventListener*> EventDispatcher::sortedListeners(int type) {
    std::vector<EventListener*>& fixedLow = sortScratch.fixedLow;
    std::vector<EventListener*>& sceneGraph = sortScratch.sceneGraph;
    std::vector<EventListener*>& fixedHigh = sortScratch.fixedHigh;
    fixedLow.clear();
    sceneGraph.clear();
    fixedHigh.clear();
    for (auto& ref : listeners) {
        EventListener* l = ref.get();
        if (static_cast<int>(l->type) != type || !isUsable(l)) continue;
        // Priorities 3, -1 and -5 plus one node listener give the order -5, -1, node, 3.
        if (l->node) sceneGraph.push_back(l);
        else if (l->fixedPriority < 0) fixedLow.push_back(l);
        else fixedHigh.push_back(l);
    }
    // Every order below is total (listeners' `order` is unique, as are places in the draw order),
    // so a plain sort gives what a stable one would, without the stable sort's buffer.
    auto byFixed = [](const EventListener* a, const EventListener* b) {
        // Lower priority first, and among equals the one added earlier.
        return a->fixedPriority != b->fixedPriority ? a->fixedPriority < b->fixedPriority : a->order < b->order;
    };
    std::sort(fixedLow.begin(), fixedLow.end(), byFixed);
    std::sort(fixedHigh.begin(), fixedHigh.end(), byFixed);
    if (!sceneGraph.empty()) {
        std::vector<std::pair<const Node*, size_t>>& ranks = sortScratch.ranks;
        ranks.clear();
        // With no running scene the ranks stay empty, so the scene-graph listeners are all dropped
        // below.
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*>& order = sortScratch.drawOrder;
            order.clear();
            collectDrawOrder(scene, order, sortScratch.children, 0);
            // Stable by global z: (z, place in the walk), then each node's place in that order.
            for (size_t i = 0; i < order.size(); ++i) ranks.emplace_back(order[i], i);
            // Nodes A, B, C met in that order with global z 0, 1, 0 sort to A, C, B, so their
            // ranks become 0, 2, 1.
            std::sort(ranks.begin(), ranks.end(), [](const auto& a, const auto& b) {
                const float za = a.first->getGlobalZOrder(), zb = b.first->getGlobalZOrder();
                return za != zb ? za < zb : a.second < b.second;
            });
            // The second member changes meaning here, from place in the walk to place in the final
            // draw order.
            for (size_t i = 0; i < ranks.size(); ++i) ranks[i].second = i;
            // Sorted again, now by node pointer, as the binary search in rankOf needs.
            std::sort(ranks.begin(), ranks.end());
        }
        auto rankOf = [&ranks](const Node* node) -> const size_t* {
            auto it = std::lower_bound(ranks.begin(), ranks.end(), node,
                                       [](const auto& entry, const Node* n) { return entry.first < n; });
            return it != ranks.end() && it->first == node ? &it->second : nullptr;
        };
        // Nodes outside the running scene get nothing.
        std::erase_if(sceneGraph, [&](const EventListener* l) { return !rankOf(l->node); });
        // rankOf cannot return null here, since listeners without a rank were just erased. On the
        // same node the listener added last comes first, the reverse of the fixed-priority rule.
        std::sort(sceneGraph.begin(), sceneGraph.end(), [&](const EventListener* a, const EventListener* b) {
            const size_t ra = *rankOf(a->node), rb = *rankOf(b->node);
            return ra != rb ? ra > rb : a->order > b->order;  // top-most (drawn last) first
        });
    }
    std::vector<EventListener*> out;
    out.reserve(fixedLow.size() + sceneGraph.size() + fixedHigh.size());
    out.insert(out.end(), fixedLow.begin(), fixedLow.end());
    out.insert(out.end(), sceneGraph.begin(), sceneGraph.end());
    out.insert(out.end(), fixedHigh.begin(), fixedHigh.end());
    return out;
}

// Turns ids and points into Touch objects, reusing the one made at begin so that a touch keeps its
// identity until it ends. Entries that do not fit the known state are skipped, so the result may
// be shorter than the input, or empty.
std::vector<Touch*> EventDispatcher::touchesFor(const std::vector<std::pair<int, Vec2>>& touches, bool create) {
    std::vector<Touch*> out;
    for (auto& [id, point] : touches) {
        auto it = activeTouches.find(id);
        if (it == activeTouches.end()) {
            if (!create) continue;  // a move or end of a touch we never saw begin
            auto* t = new Touch();
            it = activeTouches.emplace(id, RefPtr<Touch>(t)).first;
            t->release();  // the map holds the only reference
        } else if (create) {
            continue;  // a second begin for a touch that is already down
        }
        it->second->setTouchInfo(id, point);
        out.push_back(it->second.get());
    }
    return out;
}

// Erasing may drop the last reference to a Touch, so callers that go on using the pointers must
// hold their own.
void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches) {
    for (Touch* t : touches) activeTouches.erase(t->getID());
}

std::vector<int> EventDispatcher::getActiveTouchIds() const {
    std::vector<int> ids;
    for (auto& [id, t] : activeTouches) ids.push_back(id);
    // Sorted so that callers get the same order however the map iterates.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<Touch*> EventDispatcher::getActiveTouches() const {
    std::vector<Touch*> touches;
    for (int id : getActiveTouchIds()) touches.push_back(activeTouches.at(id).get());
    return touches;
}

void EventDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& touches) {
    auto list = touchesFor(touches, true);
    // If no entry was accepted, no event is sent at all.
    if (list.empty()) return;
    EventTouch e(EventTouch::EventCode::BEGAN);
    e.retain();  // lives on the stack; keep listeners from releasing it
    e.setTouches(list);
    dispatchTouchEvent(&e);
}

void EventDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& touches) {
    auto list = touchesFor(touches, false);
    if (list.empty()) return;
    EventTouch e(EventTouch::EventCode::MOVED);
    e.retain();
    e.setTouches(list);
    dispatchTouchEvent(&e);
}

void EventDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& touches) {
    auto list = touchesFor(touches, false);
    if (list.empty()) return;
    // Taken before forgetTouches, which drops the map's references; without these the event would
    // carry dangling pointers.
    std::vector<RefPtr<Touch>> keep(list.begin(), list.end());
    // Forgotten before the dispatch, so a listener asking for the active touches no longer sees
    // these, and a new begin with the same id gets a fresh Touch.
    forgetTouches(list);
    EventTouch e(EventTouch::EventCode::ENDED);
    e.retain();
    e.setTouches(list);
    dispatchTouchEvent(&e);
}

void EventDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches) {
    auto list = touchesFor(touches, false);
    if (list.empty()) return;
    std::vector<RefPtr<Touch>> keep(list.begin(), list.end());
    // Same order as for ended touches: hold, forget, then dispatch.
    forgetTouches(list);
    EventTouch e(EventTouch::EventCode::CANCELLED);
    e.retain();
    e.setTouches(list);
    dispatchTouchEvent(&e);
}

void EventDispatcher::keyPressed(EventKeyboard::KeyCode key) {
    EventKeyboard e(key, true);
    e.retain();
    dispatchEvent(&e);
}

void EventDispatcher::keyReleased(EventKeyboard::KeyCode key) {
    EventKeyboard e(key, false);
    e.retain();
    dispatchEvent(&e);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    switch (event->getType()) {
        // The casts are unchecked and trust the type tag, so an event's class must match it.
        case Event::Type::TOUCH: dispatchTouchEvent(static_cast<EventTouch*>(event)); break;
        case Event::Type::KEYBOARD: dispatchKeyboardEvent(static_cast<EventKeyboard*>(event)); break;
        case Event::Type::CUSTOM: dispatchCustom(static_cast<EventCustom*>(event)); break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom e(name);
    e.retain();
    e.setUserData(userData);
    // Listeners run before this returns, so the dispatcher needs userData to stay valid only for
    // the length of the call.
    dispatchCustom(&e);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // Raised before the snapshot is taken. It is a counter and not a flag because a callback may
    // dispatch another event from inside this one.
    ++dispatching;
    const auto code = event->getEventCode();

    // One by one: each touch to the claimers (or, on begin, to the first that claims it).
    auto oneByOne = sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE));
    // The snapshot holds raw pointers; these references keep the listeners alive to the end,
    // whatever a callback does with them.
    std::vector<RefPtr<EventListener>> keep(oneByOne.begin(), oneByOne.end());
    std::vector<Touch*> unswallowed;
    for (Touch* touch : event->getTouches()) {
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isUsable(l)) continue;
            event->setCurrentTarget(l->node);
            auto claimed = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch->getID());
            bool isClaimer = claimed != l->claimedTouches.end();
            // A claim without swallowing lets the touch go on, so several listeners can claim it.
            // If A claims touch 7 without swallowing, then B claims it and swallows, C after them
            // never sees its begin; later moves of 7 go to A and B.
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan && l->onTouchBegan(touch, event)) {
                    // The callback may have removed its own listener, and then no claim is
                    // recorded.
                    if (l->registered) l->claimedTouches.push_back(touch->getID());
                    if (l->swallow) swallowed = true;
                }
            } else if (isClaimer) {
                // Erased before the callback runs, since a nested dispatch from inside it could
                // change claimedTouches and invalidate the iterator.
                if (code != EventTouch::EventCode::MOVED) l->claimedTouches.erase(claimed);
                if (code == EventTouch::EventCode::MOVED && l->onTouchMoved) l->onTouchMoved(touch, event);
                else if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, event);
                else if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
                    l->onTouchCancelled(touch, event);
                // A swallowing claimer hides the moves and the end too, both from listeners after
                // it and from the all-at-once pass.
                if (l->swallow) swallowed = true;
            }
            if (swallowed || event->isStopped()) break;
        }
        if (!swallowed) unswallowed.push_back(touch);
        // Stopping applies to the whole event: its remaining touches are not delivered, and the
        // all-at-once pass is skipped.
        if (event->isStopped()) break;
    }

    // All at once: the touches nobody swallowed, as one list.
    if (!unswallowed.empty() && !event->isStopped()) {
        // Sorted only now, so listeners added, removed or paused by the one-by-one callbacks are
        // already taken into account.
        auto allAtOnce = sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ALL_AT_ONCE));
        std::vector<RefPtr<EventListener>> keepAll(allAtOnce.begin(), allAtOnce.end());
        for (EventListener* base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!isUsable(l)) continue;
            event->setCurrentTarget(l->node);
            switch (code) {
                case EventTouch::EventCode::BEGAN:
                    // The argument holds only unswallowed touches, while event->getTouches() still
                    // lists all of the event's touches.
                    if (l->onTouchesBegan) l->onTouchesBegan(unswallowed, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchesMoved) l->onTouchesMoved(unswallowed, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (l->onTouchesEnded) l->onTouchesEnded(unswallowed, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(unswallowed, event);
                    break;
            }
            if (event->isStopped()) break;
        }
    }
    --dispatching;
    updateListeners();
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    ++dispatching;
    auto sorted = sortedListeners(static_cast<int>(EventListener::Type::KEYBOARD));
    std::vector<RefPtr<EventListener>> keep(sorted.begin(), sorted.end());
    for (EventListener* base : sorted) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        // Keys have no claims: each usable listener gets both presses and releases until one stops
        // the event.
        if (!isUsable(l)) continue;
        event->setCurrentTarget(l->node);
        if (event->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(event->getKeyCode(), event);
        } else if (l->onKeyReleased) {
            l->onKeyReleased(event->getKeyCode(), event);
        }
        if (event->isStopped()) break;
    }
    --dispatching;
    updateListeners();
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    ++dispatching;
    auto sorted = sortedListeners(static_cast<int>(EventListener::Type::CUSTOM));
    std::vector<RefPtr<EventListener>> keep(sorted.begin(), sorted.end());
    for (EventListener* base : sorted) {
        auto* l = static_cast<EventListenerCustom*>(base);
        // The snapshot covers custom listeners of all names, so the name is matched here, just
        // before the call.
        if (!isUsable(l) || l->eventName != event->getEventName() || !l->callback) continue;
        event->setCurrentTarget(l->node);
        l->callback(event);
        if (event->isStopped()) break;
    }
    // Lowered before updateListeners, which does nothing while the counter is above 0.
    --dispatching;
    updateListeners();
}

}  // namespace kb
