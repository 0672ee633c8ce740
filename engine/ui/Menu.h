#pragma once
// A layer that routes touches to its MenuItem children: one touch at a time, swallowed when it
// begins on an enabled, visible item. Like the engine this game was made for, a new menu sits at
// the centre of the visible area; most screens move it to the origin.

#include <vector>

#include "core/Scene.h"
#include "events/Touch.h"
#include "ui/MenuItem.h"

namespace kb {

class EventListenerTouchOneByOne;

class Menu : public Layer {
public:
    ~Menu() override;
    static Menu* create();
    /// A menu holding the given items (nulls are skipped).
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <typename... Items> static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    /// A disabled menu ignores touches (its items keep their own enabled state).
    void setEnabled(bool value) { enabled = value; }
    bool isEnabled() const { return enabled; }
    /// Lines the items up centred on the menu's origin.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);
    /// The item the current touch is on, or null.
    MenuItem* getSelectedItem() const { return selectedItem.get(); }
    /// True while this touch is the one the menu follows (it began on an item).
    bool isTrackingTouch(const Touch* touch) const { return tracking && touch && touch->getID() == trackedTouchId; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onEnter() override;
    void onExit() override;

    /// The enabled, visible item under a point in world space (top-most first), or null.
    MenuItem* getItemForLocation(const Vec2& worldPoint) const;

private:
    void registerListener();

    // The menu keeps its own reference: the dispatcher drops its one when the menu is cleaned up.
    RefPtr<EventListenerTouchOneByOne> listener;
    bool enabled = true;
    bool tracking = false;
    int trackedTouchId = -1;
    RefPtr<MenuItem> selectedItem;
};

}  // namespace kb
