/*
 * Keeps the pages in a row on one strip node and shows a page by shifting the strip left by whole
 * view widths. A touch is tracked from begin to end; once it becomes a drag it moves the strip
 * directly, and its release picks a page and hands over to scrollToPage(). That only records the
 * start, the target and the time, and update() then moves the strip frame by frame and calls the
 * listener at the end. Dragging and sliding share the same offset, so either can take over from
 * the other midway.
 */
#include "ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"

namespace kb {

namespace {
// Movement in points after which a touch counts as a drag rather than a tap.
constexpr float kDragSlop = 8;
// Before the scene-graph listeners, so the pager sees touches that buttons on its pages claim.
constexpr int kListenerPriority = -1;
}  // namespace

PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init() {
    if (!Node::init()) return false;
    _strip = Node::create();
    addChild(_strip);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

PageView::~PageView() {
    // The listener's functions hold a bare pointer to this view, so it must not stay registered
    // after the view is gone.
    if (_listener && _listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
}

void PageView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    layoutPages();
}

void PageView::addPage(Node* page) { insertPage(page, static_cast<int>(_pages.size())); }

void PageView::insertPage(Node* page, int index) {
    if (!page || !_strip) return;
    // With three pages, index 10 appends and index -2 puts the page first.
    index = std::clamp(index, 0, static_cast<int>(_pages.size()));
    _strip->addChild(page);
    _pages.insert(_pages.begin() + index, page);
    layoutPages();
}

void PageView::removePageAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return;
    Node* page = _pages[index];
    _pages.erase(_pages.begin() + index);
    _strip->removeChild(page, true);
    // Removing the last of three pages while it is shown moves the current index from 2 to 1; with
    // no pages left it is 0.
    if (_currentPage >= static_cast<int>(_pages.size())) _currentPage = std::max(0, static_cast<int>(_pages.size()) - 1);
    layoutPages();
    setOffset(-_currentPage * _contentSize.width);
}

void PageView::removeAllPages() {
    for (Node* page : _pages) _strip->removeChild(page, true);
    _pages.clear();
    _currentPage = 0;
    setOffset(0);
}

Node* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return nullptr;
    return _pages[index];
}

void PageView::layoutPages() {
    for (size_t i = 0; i < _pages.size(); ++i) {
        _pages[i]->setContentSize(_contentSize);
        _pages[i]->setAnchorPoint(Vec2::ZERO);
        // At a width of 320, page 2 sits at x 640 on the strip, and an offset of -640 brings it
        // into view.
        _pages[i]->setPosition(Vec2(static_cast<float>(i) * _contentSize.width, 0));
    }
}

void PageView::setOffset(float offset) {
    _offset = offset;
    if (_strip) _strip->setPosition(Vec2(offset, 0));
}

void PageView::setCurrentPageIndex(int index) {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return;
    // Stops a slide under way, which would otherwise move the strip off again at the next update.
    // The listener is not called for a direct jump.
    _scrolling = false;
    _currentPage = index;
    setOffset(-index * _contentSize.width);
}

void PageView::scrollToPage(int index, float seconds) {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return;
    _notifyWhenSettled = true;
    // The index changes at once, so getCurrentPageIndex() gives the target while the strip is
    // still sliding.
    _currentPage = index;
    _scrollFrom = _offset;
    _scrollTo = -index * _contentSize.width;
    _scrollTime = std::max(seconds, 0.0f);
    _scrollElapsed = 0;
    _scrolling = true;
    // With zero time, update() takes the slide as complete, so the listener runs before this call
    // returns.
    if (_scrollTime == 0 || !isRunning()) update(0);
}

void PageView::update(float dt) {
    if (!_scrolling) return;
    _scrollElapsed += dt;
    float t = _scrollTime > 0 ? std::min(_scrollElapsed / _scrollTime, 1.0f) : 1.0f;
    // Halfway through the time, t = 0.5 gives 0.75 of the distance.
    float eased = 1 - (1 - t) * (1 - t);  // decelerates into the page
    setOffset(_scrollFrom + (_scrollTo - _scrollFrom) * eased);
    if (t >= 1) {
        // Both flags are cleared before the callback, so that it can start another scroll without
        // having its state overwritten.
        _scrolling = false;
        if (_notifyWhenSettled && _callback) {
            _notifyWhenSettled = false;
            RefPtr<PageView> keep(this);
            Callback callback = _callback;
            callback(this, EventType::TURNING);
        }
    }
}

void PageView::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    if (!_listener || !_listener->isRegistered()) {
        _listener = EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(false);
        _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        _listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        // A cancelled touch settles like a finished one, or the strip would stay between two
        // pages.
        _listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener.get(),
                                                                                           kListenerPriority);
    }
}

void PageView::onExit() {
    if (_listener && _listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
    _listener = nullptr;
    // The end of a touch no longer arrives once the listener is removed; a tracking flag left set
    // would make onTouchBegan() refuse later touches.
    _tracking = _dragging = false;
    unscheduleUpdate();
    Node::onExit();
}

bool PageView::isShownOnScreen() const {
    if (!isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool PageView::onTouchBegan(Touch* touch) {
    if (_tracking || _pages.empty() || !isShownOnScreen()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local)) return false;
    _tracking = true;
    _dragging = false;
    _touchId = touch->getID();
    _touchStartX = local.x;
    // Drags count from where the strip was at the touch, which may be in the middle of a slide.
    _offsetAtTouch = _offset;
    return true;
}

void PageView::onTouchMoved(Touch* touch) {
    if (!_tracking || touch->getID() != _touchId) return;
    float dx = convertToNodeSpace(touch->getLocation()).x - _touchStartX;
    // Once past the slop the touch stays a drag, even if the finger comes back to where it began.
    if (!_dragging && std::fabs(dx) < kDragSlop) return;
    _dragging = true;
    _scrolling = false;
    float minOffset = -(static_cast<float>(_pages.size()) - 1) * _contentSize.width;
    // The strip may be pulled a quarter of a width past either end: three pages of 320 allow
    // offsets from -720 to 80.
    setOffset(std::clamp(_offsetAtTouch + dx, minOffset - _contentSize.width * 0.25f, _contentSize.width * 0.25f));
}

void PageView::onTouchEnded(Touch* touch) {
    if (!_tracking || touch->getID() != _touchId) return;
    _tracking = false;
    if (!_dragging) return;
    _dragging = false;
    float threshold = _useCustomThreshold ? _customThreshold : _contentSize.width / 2;
    // Measured from the current page's resting place. With a width of 320, page 1 rests at -320; a
    // release at -500 gives -180, beyond the default 160, and turns to page 2. One drag turns one
    // page at most.
    float moved = _offset - (-_currentPage * _contentSize.width);
    int target = _currentPage;
    if (moved <= -threshold) target = std::min(_currentPage + 1, static_cast<int>(_pages.size()) - 1);
    else if (moved >= threshold) target = std::max(_currentPage - 1, 0);
    bool turned = target != _currentPage;
    scrollToPage(target);
    // Has to follow scrollToPage(), which sets the flag to true.
    _notifyWhenSettled = turned;  // springing back is not a turn
}

}  // namespace kb
