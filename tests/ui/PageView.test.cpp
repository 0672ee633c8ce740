// The page view: paging by index and by dragging past the threshold, with one callback per turn.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "events/EventDispatcher.h"
#include "ui/PageView.h"

using namespace kb;

namespace {

// Three empty pages, each as wide as the screen. The listener notes the page index at the moment
// of each turn, so the tests also check that the index is already updated when the callback runs.
class PageViewTest : public kbtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        pages = PageView::create();
        pages->setContentSize(Size(W, H));
        pages->setUsingCustomScrollThreshold(true);
        pages->setCustomScrollThreshold(0.25f * W);
        for (int i = 0; i < 3; ++i) pages->addPage(Node::create());
        pages->addEventListener([this](Ref*, PageView::EventType) { turns.push_back(pages->getCurrentPageIndex()); });
        scene()->addChild(pages);
        renderFrame();
    }
    // One finger moves in four equal steps, so drag(50, 30) passes 45, 40, 35 and 30 before
    // lifting. The 30 frames afterwards give the scroll time to settle before anything is checked.
    void drag(float fromX, float toX) {
        EventDispatcher* d = Director::getInstance()->getEventDispatcher();
        d->touchesBegan({{1, Vec2(fromX, 32)}});
        for (int i = 1; i <= 4; ++i) d->touchesMoved({{1, Vec2(fromX + (toX - fromX) * i / 4, 32)}});
        d->touchesEnded({{1, Vec2(toX, 32)}});
        for (int i = 0; i < 30; ++i) renderFrame();
    }
    PageView* pages = nullptr;
    std::vector<int> turns;
};

TEST_F(PageViewTest, ScrollToPageSettlesAndIgnoresPagesPastTheEnd) {
    pages->scrollToPage(2);
    for (int i = 0; i < 30; ++i) renderFrame();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    // The offset is negative because the content moves left: page 2 rests two widths to the left.
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), -2.0f * W);
    EXPECT_EQ(turns, std::vector<int>{2});
    // With three pages the last index is 2, so both 3 and -1 are out of range. They must neither
    // move the view nor report a turn.
    pages->scrollToPage(3);
    pages->scrollToPage(-1);
    for (int i = 0; i < 30; ++i) renderFrame();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(turns.size(), 1u);
}

TEST_F(PageViewTest, DragPastTheThresholdTurnsAShortOneSpringsBack) {
    drag(50, 30);  // 20 points left, past the 16-point threshold
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<int>{1});
    drag(30, 20);  // 10 points: springs back
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), -1.0f * W);
    EXPECT_EQ(turns.size(), 1u);
    drag(10, 60);  // right: back to page 0
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    // A drag past the threshold at the first page stays there and adds no second 0 to the turns.
    drag(10, 60);  // no page before the first
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(turns, (std::vector<int>{1, 0}));
}

}  // namespace
