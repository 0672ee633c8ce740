#pragma once
// A horizontal pager: pages side by side, one view wide, moved by dragging and by scrollToPage.
// A drag longer than the scroll threshold turns the page; a shorter one springs back. Turning
// calls the event listener once the page has settled.
//
// Touches: the pager watches every touch first (fixed priority, never swallowing), so buttons on
// its pages keep working; a touch that has travelled further than a few points is a drag. The
// same priority means a modal layer drawn over the pager does not stop its drags.

#include <functional>
#include <vector>

#include "core/Node.h"

namespace kb {

class EventListenerTouchOneByOne;
class Touch;

class PageView : public Node {
public:
    enum class EventType { TURNING };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static PageView* create();
    bool init() override;
    ~PageView() override;

    // pages (each is sized to the view and laid out at index × width)
    void addPage(Node* page);
    void insertPage(Node* page, int index);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Node*>& getPages() const { return _pages; }
    Node* getPage(int index) const;
    size_t getPageCount() const { return _pages.size(); }

    // paging
    /// Slides to a page over `seconds` (default 0.3); an index past either end is ignored.
    void scrollToPage(int index, float seconds = 0.3f);
    /// Shows a page at once; an index past either end is ignored.
    void setCurrentPageIndex(int index);
    int getCurrentPageIndex() const { return _currentPage; }
    /// Distance in points a drag must cover to turn the page; without a custom threshold it is
    /// half the view's width.
    void setCustomScrollThreshold(float points) { _customThreshold = points; }
    float getCustomScrollThreshold() const { return _customThreshold; }
    void setUsingCustomScrollThreshold(bool use) { _useCustomThreshold = use; }
    bool isUsingCustomScrollThreshold() const { return _useCustomThreshold; }
    void addEventListener(const Callback& callback) { _callback = callback; }
    /// Horizontal offset of the page strip (0 shows page 0; −width shows page 1).
    float getScrollOffset() const { return _offset; }

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    /// Public for subclasses' create factories; use create otherwise.
    PageView() = default;

private:
    void layoutPages();
    void setOffset(float offset);
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    bool isShownOnScreen() const;

    std::vector<Node*> _pages;  // also children (kept alive as such)
    Node* _strip = nullptr;     // child holding the pages
    int _currentPage = 0;
    float _offset = 0;
    float _customThreshold = 0;
    bool _useCustomThreshold = false;
    Callback _callback;
    RefPtr<EventListenerTouchOneByOne> _listener;
    // touch tracking
    bool _tracking = false, _dragging = false;
    int _touchId = -1;
    float _touchStartX = 0, _offsetAtTouch = 0;
    // scrolling animation
    bool _scrolling = false;
    float _scrollFrom = 0, _scrollTo = 0, _scrollTime = 0, _scrollElapsed = 0;
    bool _notifyWhenSettled = false;
};

}  // namespace kb
