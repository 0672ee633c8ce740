/*
 * Keeps one map element per node that has actions, with order beside it to fix the walk order that
 * a hash map lacks. addAction takes one reference on the node for the element, and it is given
 * back once the list is empty: at once outside update, or after the walk inside it. Stepping,
 * stopping and releasing can call back into the manager, so elements are looked up again after
 * such calls. Emptied map nodes go to spareElements for later targets.
 */
#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "core/Node.h"

namespace kb {

ActionManager::~ActionManager() {
    // The process is ending; the targets' own destructors must not come back here.
    elements.clear();
    spareElements.clear();
    order.clear();
}

ActionManager::Element* ActionManager::find(const Node* target) {
    auto it = elements.find(target);
    return it == elements.end() ? nullptr : &it->second;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = elements.find(target);
    return it == elements.end() ? nullptr : &it->second;
}

// A null action or target is ignored. The paused argument counts only when the target has no
// element yet; otherwise the element's present state stays.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        // One reference per element, not per action, matched by the single release when the
        // element goes.
        target->retain();
        if (!spareElements.empty()) {
            Elements::node_type spare = std::move(spareElements.back());
            spareElements.pop_back();
            // A key can be changed only while its node is outside the map. The insert below cannot
            // meet a duplicate, since find has just failed.
            spare.key() = target;
            spare.mapped().target = target;
            spare.mapped().paused = paused;
            e = &elements.insert(std::move(spare)).position->second;
        } else {
            Element fresh{target, {}, paused};
            e = &elements.emplace(target, std::move(fresh)).first->second;
        }
        order.push_back(target);
    }
    // An element emptied earlier in the current update may still be here, marked dying. Without
    // this reset update would pass over the new action's target.
    e->dying = false;
    e->actions.emplace_back(action);
    // Comes last because starting may call back and change the map or the list, after which e may
    // no longer be valid. The action is already listed, so it can be found and removed from there.
    action->startWithTarget(target);
}

void ActionManager::reserve(size_t targets, size_t actionsPerTarget) {
    elements.reserve(elements.size() + targets);
    order.reserve(order.size() + targets);
    if (!updating) {  // (an action's callback may load a level: update is walking the scratch lists)
        targetsScratch.reserve(order.capacity());
        releasedScratch.reserve(order.capacity());
        snapshotScratch.reserve(std::max(snapshotScratch.capacity(), actionsPerTarget));
    }
    if (spareElements.capacity() == 0) spareElements.reserve(kKeptSpares);
    // Spare map nodes, made in a map of their own and taken out of it.
    Elements maker;
    // Only the spares are capped: reserve(200, 4) makes room for 200 more elements in the map but
    // fills the spares up to 64.
    const size_t spares = std::min(targets, kKeptSpares);
    for (size_t i = 0; i < spareElements.size(); ++i) spareElements[i].mapped().actions.reserve(actionsPerTarget);
    while (spareElements.size() < spares) {
        // The null key is free again each time because the node is extracted before the next one
        // is made; a second null key in the map would not be inserted.
        auto made = maker.emplace(nullptr, Element{nullptr, {}, false}).first;
        made->second.actions.reserve(actionsPerTarget);
        spareElements.push_back(maker.extract(made));
    }
}

// Neither releases the node nor touches order; both callers do that. An unknown target does
// nothing, and when the spares are full the map node is simply freed.
void ActionManager::eraseElement(const Node* target) {
    Elements::node_type spare = elements.extract(target);
    if (!spare || spareElements.size() >= kKeptSpares) return;
    spare.mapped().actions.clear();
    spare.mapped().dying = false;
    if (spareElements.capacity() == 0) spareElements.reserve(kKeptSpares);
    spareElements.push_back(std::move(spare));
}

void ActionManager::dropAction(Element& element, size_t index) {
    // Holds a reference, since erasing the list entry may drop the last other one before stop is
    // called.
    RefPtr<Action> action = element.actions[index];
    // Erased before stop, so code called from stop no longer finds the action. The element may be
    // gone once stop returns.
    element.actions.erase(element.actions.begin() + static_cast<long>(index));
    if (action->getTarget()) action->stop();
}

void ActionManager::releaseElementIfEmpty(const Node* target) {
    Element* e = find(target);
    if (!e || !e->actions.empty()) return;
    if (updating) {
        e->dying = true;  // erased after the walk
        return;
    }
    Node* node = e->target;
    eraseElement(target);
    order.erase(std::remove(order.begin(), order.end(), target), order.end());
    node->release();  // may destroy the node, whose destructor calls back: the element is gone
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [target, e] : elements) {
        for (size_t i = 0; i < e.actions.size(); ++i) {
            if (e.actions[i].get() == action) {
                // Copied because target refers to the key inside the map, and dropAction may lead
                // to that element being erased. For the same reason the loop is left right after.
                const Node* t = target;
                dropAction(e, i);
                releaseElementIfEmpty(t);
                return;
            }
        }
    }
}

// Removes just the first match in the order of adding: of two actions tagged 7 the later one
// stays.
void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]->getTag() == tag) {
            dropAction(*e, i);
            break;
        }
    }
    releaseElementIfEmpty(target);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<RefPtr<Action>> actions;
    // The list is emptied before any stop runs, so an action that a stop adds to this node goes
    // into a new list and survives the removal.
    actions.swap(e->actions);
    for (auto& a : actions)
        if (a->getTarget()) a->stop();
    actions.clear();
    // The element keeps its list's storage for the target's next actions (or the next target's).
    if (Element* again = find(target); again && again->actions.empty()) again->actions.swap(actions);
    releaseElementIfEmpty(target);
}

void ActionManager::removeAllActions() {
    // A copy, as each removal may shorten order. Targets already gone are harmless, because the
    // pointer serves only as a lookup key.
    std::vector<const Node*> targets = order;
    for (const Node* t : targets) removeAllActionsFromTarget(t);
}

// The pointer is borrowed: the manager's list holds the reference, so it may dangle once the
// action is removed.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    return e ? e->actions.size() : 0;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    if (order.empty()) return;  // most frames: no target has an action
    updating = true;
    std::vector<const Node*>& targets = targetsScratch;
    // Callbacks may append to order and move its storage. Targets first added during this walk
    // wait for the next frame.
    targets.assign(order.begin(), order.end());
    for (const Node* target : targets) {
        Element* e = find(target);
        if (!e || e->paused || e->dying) continue;
        // Step a snapshot: actions added now start stepping next frame, removed ones are skipped.
        std::vector<RefPtr<Action>>& snapshot = snapshotScratch;
        snapshot.assign(e->actions.begin(), e->actions.end());
        for (auto& action : snapshot) {
            // An earlier action of this node may have removed or paused it, and a pause holds back
            // the rest of its actions in the same frame.
            e = find(target);
            if (!e || e->paused) break;
            if (std::find(e->actions.begin(), e->actions.end(), action) == e->actions.end()) continue;
            action->step(dt);
            e = find(target);
            if (!e) break;
            if (action->isDone()) {
                // Searched anew, since the step may have shifted the list or already removed this
                // action.
                auto it = std::find(e->actions.begin(), e->actions.end(), action);
                if (it != e->actions.end()) dropAction(*e, static_cast<size_t>(it - e->actions.begin()));
            }
        }
        snapshot.clear();  // the actions this target let go of go now, as they always have
    }
    targets.clear();
    // Cleared before the releases below, so removals made by node destructors let go of their
    // targets at once instead of waiting for the next update.
    updating = false;
    // Let go of targets left without actions.
    std::vector<Node*>& released = releasedScratch;
    for (auto it = order.begin(); it != order.end();) {
        Element* e = find(*it);
        if (e && e->actions.empty()) {
            // Collected rather than released here, because a destructor may change order while
            // this loop holds an iterator into it.
            released.push_back(e->target);
            eraseElement(*it);
            it = order.erase(it);
        } else {
            if (e) e->dying = false;
            ++it;
        }
    }
    // Releasing may destroy nodes; their clean-up may remove actions but never updates.
    for (Node* n : released) n->release();
    released.clear();
}

}  // namespace kb
