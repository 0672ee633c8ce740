#pragma once
// The base of the game's image buttons: an engine sprite item built from one sprite frame, with
// hooks for the press, release, appear and disappear animations (none in the base).

#include "actions/Action.h"
#include "ui/MenuItem.h"

namespace kobrisk {

class BasicMenuItem : public kb::MenuItemSprite {
public:
    /// Builds the normal image from the frame `normalFrame` of the frame cache; `selectedFrame` is
    /// accepted and not used. False when the frame is missing.
    virtual bool selfInit(const char* normalFrame, const char* selectedFrame, const kb::ccMenuCallback& callback);
    /// The animations; each call makes a new action, or null for none.
    virtual kb::FiniteTimeAction* createSelectedAction() { return nullptr; }
    virtual kb::FiniteTimeAction* createUnselectedAction() { return nullptr; }
    virtual kb::FiniteTimeAction* createAppearAction() { return nullptr; }
    virtual kb::FiniteTimeAction* createDisapearAction() { return nullptr; }

    void selected() override { kb::MenuItemSprite::selected(); }
    void unselected() override { kb::MenuItemSprite::unselected(); }

protected:
    kb::Vec2 point;  // not used by the game
    /// The press animation, made on the first press and kept.
    kb::RefPtr<kb::FiniteTimeAction> selectedAction;
    kb::RefPtr<kb::FiniteTimeAction> unselectedAction;
};

}  // namespace kobrisk
