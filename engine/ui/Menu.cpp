/*
 * Shows a group of menu items and turns touches into activations. One touch is followed at a time:
 * its start picks an item, moves shift the selection, and its end activates the item still under
 * the finger. The tracking flag and the selected item carry this state between the handlers, so
 * every way a touch can finish has to reset them.
 */
#include "ui/Menu.h"

#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"

namespace kb {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) return static_cast<Menu*>(menu->autorelease());
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size visibleSize = Director::getInstance()->getVisibleSize();
    // The menu's origin lands at half the visible size, (400, 300) for 800 by 600, which is why
    // the align methods lay items out around zero.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(visibleSize);
    setPosition(Vec2(visibleSize.width / 2, visibleSize.height / 2));
    int z = 0;
    // Null entries use up no z value. Later items get a higher z, so they win a touch where items
    // overlap.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    registerListener();
    return true;
}

Menu::~Menu() {
    // The listener's callbacks hold a raw pointer to this menu, so it must not stay registered
    // once the menu is gone.
    if (listener && listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
}

void Menu::registerListener() {
    // Both init and onEnter come through here; this check keeps a menu from being registered
    // twice.
    if (listener && listener->isRegistered()) return;
    listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
}

void Menu::onEnter() {
    // A menu cleaned up and added again lost its listener with the clean-up.
    registerListener();
    Layer::onEnter();
}

MenuItem* Menu::getItemForLocation(const Vec2& worldPoint) const {
    // Sorting first makes the reverse walk run from the topmost child down. Hidden or disabled
    // items are passed over, so one beneath them can still be hit.
    sortChildrenIfNeeded();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Tested in the item's own space, so a scaled or rotated item is hit where it is drawn.
        Vec2 local = item->convertToNodeSpace(worldPoint);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (tracking || !enabled) return false;
    // A hidden ancestor leaves this menu's own visible flag unchanged, so the whole parent chain
    // is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (!item) return false;
    selectedItem = item;
    tracking = true;
    trackedTouchId = touch->getID();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking) return;
    MenuItem* item = getItemForLocation(touch->getLocation());
    // Staying on the same item must not select it again. A null item means the finger slid off;
    // tracking goes on, so sliding back selects anew.
    if (item == selectedItem.get()) return;
    if (selectedItem) selectedItem->unselected();
    selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!tracking) return;
    tracking = false;
    // The local reference keeps the item alive through its callbacks, and the menu's state is
    // already reset when activate runs.
    RefPtr<MenuItem> item = selectedItem;
    selectedItem = nullptr;
    if (!item) return;
    item->unselected();
    if (getItemForLocation(touch->getLocation()) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    tracking = false;
    if (selectedItem) selectedItem->unselected();
    selectedItem = nullptr;
}

void Menu::onExit() {
    // Leaving in mid-touch with tracking still set would make onTouchBegan refuse every later
    // touch.
    if (tracking) onTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

void Menu::alignItemsHorizontally(float padding) {
    // Starting at minus one padding cancels the surplus gap the loop adds. Widths 40 and 60 with
    // padding 10 total 110, so x starts at -55 and the centres fall at -35 and 25.
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    // Y grows upwards, so the first child goes on top. Two heights of 20 with padding 10 total 50,
    // giving centres at 15 and -15.
    float y = height / 2;
    for (Node* child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace kb
