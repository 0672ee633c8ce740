#pragma once
// The stage grid of one world page: its 15 stage buttons, five across and three down on the world
// picture's panel (smaller on a short screen), and, while the player's stars are short of the
// world's requirement, the locked-world panel over them. A tap on a locked stage shakes it and
// says what opens it.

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
    using kb::Node::init;  // the base's overloads stay callable beside this one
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
    void layout(const kb::Size& size);
    void addLockedStageFeedback();
    void shakeLockedStage(StageSelectorButton* button, int slot);

    int worldId = 0;
    kb::Menu* menu = nullptr;                   // child, holds the buttons
    std::vector<StageSelectorButton*> buttons;  // children of the menu
    kb::Node* lockedPanel = nullptr;            // child
    kb::Node* starCountLabel = nullptr;         // descendant of the panel
    kb::Node* lockedPopup = nullptr;            // child of the panel
    std::vector<StageSelectorButton*> slots;    // by slot, null where a button could not be made
    kb::RefPtr<kb::Node> hint;                  // the locked stage's caption, a child while it shows
};

}  // namespace kobrisk
