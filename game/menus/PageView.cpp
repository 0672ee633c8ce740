/*
 * Shows pages by sliding one strip node that holds them all: page i sits at i times the width, so
 * the strip rests at minus currentPage times the width. The touch listener made in onEnter follows
 * one finger at a time; its moves shift the strip directly, and its lift picks the page to rest
 * on. Turns, settling back and resizing during a turn all go through moveStripTo, which reports to
 * the listener when the slide ends.
 */
#include "menus/PageView.h"

#include <cmath>

#include "actions/Actions.h"
#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"
#include "ui/Menu.h"

namespace kobrisk {

namespace {
// Lets the view find or stop its own slide without touching other actions on the strip.
constexpr int kScrollActionTag = 0x5A6E;
// Ahead of every scene-graph listener, so the view sees drags that begin on a button.
constexpr int kTouchPriority = -1;
}  // namespace

PageView* PageView::create(const kb::Size& size) { return kb::createAutoreleased<PageView>(size); }

bool PageView::init(const kb::Size& size) {
    if (size.width <= 0 || size.height <= 0 || !kb::Node::init()) return false;
    setContentSize(size);
    strip = kb::Node::create();
    addChild(strip);
    return true;
}

PageView::~PageView() {
    // The touch callbacks hold a plain pointer to this view, so the listener must not stay
    // registered after it is gone.
    if (touchListener && touchListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

void PageView::addPage(kb::Node* page) {
    if (!page) return;
    // The place follows from the pages already added: in a view 480 wide the third page goes to x
    // = 960. The page's own size is left alone.
    page->setPosition(static_cast<float>(pages.size()) * getContentSize().width, 0);
    strip->addChild(page);
    pages.push_back(page);
}

void PageView::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    // Only a view exactly as big as the old screen follows the new one, and the same test decides
    // for each page. Going from 480 to 640 wide with page 2 current, that page moves from 960 to
    // 1280 and the strip rests at -1280.
    if (getContentSize() == from) {
        setContentSize(to);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i]->getContentSize() == from) pages[i]->setContentSize(to);
            pages[i]->setPosition(static_cast<float>(i) * to.width, 0);
        }
        // A turn under way goes on to the same page at its new place.
        if (strip->getActionByTag(kScrollActionTag)) moveStripTo(currentPage);
        else strip->setPosition(-static_cast<float>(currentPage) * to.width, 0);
    }
    kb::Node::onVisibleSizeChanged(from, to);
}

kb::Node* PageView::getPage(int index) const {
    return index >= 0 && index < getPageCount() ? pages[static_cast<size_t>(index)] : nullptr;
}

float PageView::getScrollThreshold() const {
    return useCustomThreshold ? customThreshold : getContentSize().width * 0.5f;
}

void PageView::scrollToPage(int index) {
    if (index < 0 || index >= getPageCount()) return;
    // Changes when the turn starts, so getCurrentPageIndex already gives the new page while the
    // strip is still moving.
    currentPage = index;
    moveStripTo(index);
}

void PageView::moveStripTo(int index) {
    // An unfinished slide is dropped together with its callback, so only the last one reports.
    // Settling back on the same page also ends in TURNING, so the event alone does not mean that
    // the index changed.
    strip->stopActionByTag(kScrollActionTag);
    const kb::Vec2 target(-static_cast<float>(index) * getContentSize().width, 0);
    // The callback holds a reference, which keeps the view alive while the listener runs even if
    // the listener takes it off the screen.
    kb::RefPtr<PageView> self(this);
    kb::Action* move = kb::Sequence::create(kb::EaseSineOut::create(kb::MoveTo::create(kScrollTime, target)),
                                            kb::CallFunc::create([self] {
                                                if (self->listener) self->listener(self.get(), TURNING);
                                            }));
    move->setTag(kScrollActionTag);
    strip->runAction(move);
}

void PageView::onEnter() {
    kb::Node::onEnter();
    touchListener = kb::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](kb::Touch* t, kb::Event*) { return onTouchBegan(t); };
    touchListener->onTouchMoved = [this](kb::Touch* t, kb::Event*) { onTouchMoved(t); };
    touchListener->onTouchEnded = [this](kb::Touch* t, kb::Event*) { onTouchEnded(t); };
    // A cancelled touch is handled like a lift, so the strip is not left between two pages.
    touchListener->onTouchCancelled = [this](kb::Touch* t, kb::Event*) { onTouchEnded(t); };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener.get(),
                                                                                         kTouchPriority);
}

void PageView::onExit() {
    kb::Node::onExit();
    if (touchListener && touchListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    touchListener = nullptr;
    // Without this, a finger still down on leaving would make onTouchBegan refuse every later
    // touch.
    trackedTouch = -1;
}

bool PageView::onTouchBegan(kb::Touch* touch) {
    if (trackedTouch >= 0 || !isVisible() || pages.empty()) return false;
    const kb::Vec2 local = convertToNodeSpace(touch->getLocation());
    const kb::Size& size = getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    trackedTouch = touch->getID();
    dragStart = touch->getLocation();
    dragging = false;
    // A finger can catch the strip in mid-turn. The slide stops before the start position is read,
    // and a mere tap lets onTouchEnded finish the turn.
    strip->stopActionByTag(kScrollActionTag);
    stripStartX = strip->getPositionX();
    return true;
}

void PageView::onTouchMoved(kb::Touch* touch) {
    if (touch->getID() != trackedTouch) return;
    // The distance counts in both directions, so a vertical move also releases a pressed button,
    // though only x shifts the strip.
    if (!dragging && touch->getLocation().distance(dragStart) > kDragThreshold) beginDrag(touch);
    if (dragging) strip->setPositionX(stripStartX + touch->getLocation().x - dragStart.x);
}

void PageView::onTouchEnded(kb::Touch* touch) {
    if (touch->getID() != trackedTouch) return;
    trackedTouch = -1;
    // This listener runs before the menus': a finger that moved far without a move event is a
    // drag too, and the menus must hear it before they see the lift.
    if (!dragging && touch->getLocation().distance(dragStart) > kDragThreshold) beginDrag(touch);
    if (dragging) strip->setPositionX(stripStartX + touch->getLocation().x - dragStart.x);
    dragging = false;
    // The drag counts from where the current page rests, so a turn interrupted mid-way still
    // settles on a whole page.
    const float offset = strip->getPositionX() + static_cast<float>(currentPage) * getContentSize().width;
    int target = currentPage;
    // In a view 480 wide on page 1, a drag of 250 to the left leaves the strip at -730 and offset
    // at -250. That passes the default threshold of 240, so page 2 is next; one drag turns at most
    // one page. Past either end the target falls back to the current page.
    if (std::fabs(offset) > getScrollThreshold()) target += offset < 0 ? 1 : -1;
    if (target < 0 || target >= getPageCount()) target = currentPage;
    if (target != currentPage) {
        scrollToPage(target);
    } else if (offset != 0) {
        moveStripTo(currentPage);
    }
}

void PageView::beginDrag(kb::Touch* touch) {
    dragging = true;
    // The buttons around the pages (arrows, home) sit beside the view on the same screen.
    std::vector<kb::Node*> open{getParent() ? getParent() : this};
    // Walks everything under the parent with a stack of its own. Only menus following this very
    // touch are cancelled, so another finger's press elsewhere is kept.
    while (!open.empty()) {
        kb::Node* node = open.back();
        open.pop_back();
        if (auto* menu = dynamic_cast<kb::Menu*>(node); menu && menu->isTrackingTouch(touch))
            menu->onTouchCancelled(touch, nullptr);
        for (kb::Node* child : node->getChildren()) open.push_back(child);
    }
}

}  // namespace kobrisk
