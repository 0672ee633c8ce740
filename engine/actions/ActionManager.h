#pragma once
// Runs actions on their targets. While a target has actions the manager keeps it alive; actions
// may add and remove actions (their own included) and remove nodes from inside their callbacks.

#include <unordered_map>
#include <vector>

#include "actions/Action.h"
#include "core/Ref.h"

namespace kb {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    /// Room for `targets` more targets with up to `actionsPerTarget` actions each, so that objects
    /// running their first actions in play take no memory from the heap (for a level's load).
    void reserve(size_t targets, size_t actionsPerTarget);

    /// Steps every action of every unpaused target by dt seconds.
    void update(float dt);

private:
    struct Element {
        Node* target;  // retained while it has actions
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool dying = false;
    };
    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    void dropAction(Element& element, size_t index);
    void releaseElementIfEmpty(const Node* target);
    /// Forgets a target's element, keeping its map node (and its list's storage) for the next target.
    void eraseElement(const Node* target);

    using Elements = std::unordered_map<const Node*, Element>;
    Elements elements;
    std::vector<Elements::node_type> spareElements;  // objects come and go: their elements are reused
    std::vector<const Node*> order;                  // targets in the order they got their first action
    static constexpr size_t kKeptSpares = 64;        // spare elements kept at most
    bool updating = false;
    // update()'s working lists, kept so a frame reuses their storage.
    std::vector<const Node*> targetsScratch;
    std::vector<RefPtr<Action>> snapshotScratch;
    std::vector<Node*> releasedScratch;
};

}  // namespace kb
