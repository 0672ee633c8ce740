#pragma once
// The stage grid of one world page: its 15 stage buttons, five across and three down inside the
// margins (40 left and right, 70 below, 90 above), and, while the player's stars are short of the
// world's requirement, the locked-world panel over them.

#include <vector>

#include "core/Node.h"

namespace kb {
class Menu;
}

namespace kobrisk {

class StageSelectorButton;

class StageChooserLayer : public kb::Node {
public:
    /// Null when the world has no record.
    static StageChooserLayer* create(int worldId);
    virtual bool init(int worldId);

    int getWorldId() const { return worldId; }
    /// The buttons in level order.
    const std::vector<StageSelectorButton*>& getButtons() const { return buttons; }
    /// The dimming sprite of the locked-world panel, or null when the world is open.
    kb::Node* getLockedPanel() const { return lockedPanel; }
    /// The "<stars>/<needed>" label of the panel, or null.
    kb::Node* getStarCountLabel() const { return starCountLabel; }

private:
    void buildLockedPanel(int totalStars, int starsNeeded);

    int worldId = 0;
    kb::Menu* menu = nullptr;                   // child, holds the buttons
    std::vector<StageSelectorButton*> buttons;  // children of the menu
    kb::Node* lockedPanel = nullptr;            // child
    kb::Node* starCountLabel = nullptr;         // descendant of the panel
};

}  // namespace kobrisk
