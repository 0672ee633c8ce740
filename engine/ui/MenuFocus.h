#pragma once
// Keyboard and gamepad focus over the menus on screen: one item at a time carries a visible
// marker (a light box behind it); arrows or a d-pad move it to the nearest item that way, and a
// press runs the item as a tap would (its press animation, then its callback).
//
// Which items can take the focus: enabled and visible items of running, enabled, visible menus
// whose centre is on screen, of the top-most layer only: the items under the highest global
// drawing order among them (a dialog drawn above a screen keeps the focus to itself).

#include <vector>

#include "core/Ref.h"
#include "ui/MenuItem.h"

namespace kb {

class Node;

class MenuFocus {
public:
    enum class Direction { UP, DOWN, LEFT, RIGHT };

    MenuFocus() = default;
    ~MenuFocus();
    MenuFocus(const MenuFocus&) = delete;
    MenuFocus& operator=(const MenuFocus&) = delete;

    /// The items under `root` (the running scene when null) that can take the focus now.
    static std::vector<MenuItem*> focusableItems(Node* root = nullptr);

    /// Moves the focus the given way among the items under `root` (the running scene when null);
    /// the first move (or one after the focused item went away) only shows it, on the top-left
    /// item. False when nothing can take the focus.
    bool move(Direction direction, Node* root = nullptr);
    /// Presses the focused item; false when there is none (nothing happens then).
    bool press(Node* root = nullptr);
    /// The focused item while it can still take the focus, else null.
    MenuItem* getFocusedItem(Node* root = nullptr);
    void clear();

private:
    void focus(MenuItem* item);

    RefPtr<MenuItem> item;
    RefPtr<Node> marker;
};

}  // namespace kb
