#include "menus/PageView.h"

#include <cmath>

#include "actions/Actions.h"
#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"

namespace kobrisk {

namespace {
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
    if (touchListener && touchListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

void PageView::addPage(kb::Node* page) {
    if (!page) return;
    page->setPosition(static_cast<float>(pages.size()) * getContentSize().width, 0);
    strip->addChild(page);
    pages.push_back(page);
}

kb::Node* PageView::getPage(int index) const {
    return index >= 0 && index < getPageCount() ? pages[static_cast<size_t>(index)] : nullptr;
}

float PageView::getScrollThreshold() const {
    return useCustomThreshold ? customThreshold : getContentSize().width * 0.5f;
}

void PageView::scrollToPage(int index) {
    if (index < 0 || index >= getPageCount()) return;
    currentPage = index;
    moveStripTo(index);
}

void PageView::moveStripTo(int index) {
    strip->stopActionByTag(kScrollActionTag);
    const kb::Vec2 target(-static_cast<float>(index) * getContentSize().width, 0);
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
    touchListener->onTouchCancelled = [this](kb::Touch* t, kb::Event*) { onTouchEnded(t); };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener.get(),
                                                                                         kTouchPriority);
}

void PageView::onExit() {
    kb::Node::onExit();
    if (touchListener && touchListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    touchListener = nullptr;
    trackedTouch = -1;
}

bool PageView::onTouchBegan(kb::Touch* touch) {
    if (trackedTouch >= 0 || !isVisible() || pages.empty()) return false;
    const kb::Vec2 local = convertToNodeSpace(touch->getLocation());
    const kb::Size& size = getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    trackedTouch = touch->getID();
    dragStartX = touch->getLocation().x;
    strip->stopActionByTag(kScrollActionTag);
    stripStartX = strip->getPositionX();
    return true;
}

void PageView::onTouchMoved(kb::Touch* touch) {
    if (touch->getID() != trackedTouch) return;
    strip->setPositionX(stripStartX + touch->getLocation().x - dragStartX);
}

void PageView::onTouchEnded(kb::Touch* touch) {
    if (touch->getID() != trackedTouch) return;
    trackedTouch = -1;
    // The drag counts from where the current page rests, so a turn interrupted mid-way still
    // settles on a whole page.
    const float offset = strip->getPositionX() + static_cast<float>(currentPage) * getContentSize().width;
    int target = currentPage;
    if (std::fabs(offset) > getScrollThreshold()) target += offset < 0 ? 1 : -1;
    if (target < 0 || target >= getPageCount()) target = currentPage;
    if (target != currentPage) {
        scrollToPage(target);
    } else if (offset != 0) {
        moveStripTo(currentPage);
    }
}

}  // namespace kobrisk
