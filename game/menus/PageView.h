#pragma once
// A horizontally paged view: pages side by side, one screen wide each. A drag moves them with
// the finger; letting go past the scroll threshold turns to the neighbour page, otherwise the
// view settles back. Touches are watched, never claimed, so the buttons on a page still work;
// but a touch that travels further than kDragThreshold is a drag, and the button it began on
// (a stage, an arrow) is let go without being pressed.

#include <functional>
#include <vector>

#include "core/Node.h"

namespace kb {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace kb

namespace kobrisk {

class PageView : public kb::Node {
public:
    enum EventType { TURNING = 0 };
    using PageEventCallback = std::function<void(kb::Ref* sender, int eventType)>;

    /// A view of `size` points (each page is that size). Null for an empty size.
    static PageView* create(const kb::Size& size);
    using kb::Node::init;  // the base's overloads stay callable beside this one
    bool init(const kb::Size& size);
    ~PageView() override;

    // pages
    /// Appends a page (the view keeps it as a child of its page strip).
    void addPage(kb::Node* page);
    int getPageCount() const { return static_cast<int>(pages.size()); }
    kb::Node* getPage(int index) const;
    int getCurrentPageIndex() const { return currentPage; }
    /// Turns to the page over kScrollTime seconds; an index outside the pages is ignored.
    void scrollToPage(int index);

    // scrolling
    void setUsingCustomScrollThreshold(bool value) { useCustomThreshold = value; }
    /// Points a drag must cover to turn the page (custom threshold only; else half a page).
    void setCustomScrollThreshold(float points) { customThreshold = points; }
    float getScrollThreshold() const;
    /// Called after each turn has settled, with TURNING.
    void addEventListener(PageEventCallback callback) { listener = std::move(callback); }

    /// A view as big as the screen stays as big as the screen: its pages are laid side by side
    /// again at the new width, the current one in view.
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(kb::Touch* touch);
    void onTouchMoved(kb::Touch* touch);
    void onTouchEnded(kb::Touch* touch);

    static constexpr float kScrollTime = 0.3f;  // seconds
    /// Points a touch may wander and still be a tap on a button.
    static constexpr float kDragThreshold = 10;
    bool isDragging() const { return dragging; }

private:
    void moveStripTo(int index);
    /// The touch became a drag: every menu of this screen that follows it lets its item go.
    void beginDrag(kb::Touch* touch);

    kb::Node* strip = nullptr;     // child: the pages side by side
    std::vector<kb::Node*> pages;  // children of the strip
    int currentPage = 0;
    bool useCustomThreshold = false;
    float customThreshold = 0;
    PageEventCallback listener;
    kb::RefPtr<kb::EventListenerTouchOneByOne> touchListener;
    int trackedTouch = -1;
    kb::Vec2 dragStart;
    float stripStartX = 0;
    bool dragging = false;
};

}  // namespace kobrisk
