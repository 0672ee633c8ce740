#pragma once
// The stage selection: one page per world (background, name, stage grid, lock panel), arrows to
// turn the pages, and a home button (or Back) to the main menu.

#include "core/Scene.h"
#include "model/GameRules.h"

namespace kb {
class EventListenerKeyboard;
}

namespace kobrisk {

class PageView;
class SimpleMenuItem;

class LevelLayer : public kb::Layer {
public:
    /// A new scene whose only child is a new selection layer (null when it cannot be built).
    static kb::Scene* scene();
    static LevelLayer* create();
    bool init() override;

    /// Loads the selection's sprite sheets.
    void setupCache();
    void createUI();

    void onBackClick(kb::Ref* sender);
    void leftArrowBtnCallback(kb::Ref* sender);
    void rightArrowBtnCallback(kb::Ref* sender);
    /// After each page turn: the arrows show only where there is a page to go to.
    void pageTurningCallback(kb::Ref* sender, int eventType);

    void onEnter() override;
    void onExit() override;

    /// The page to open on: the world of the highest unlocked level id (page 0 with none unlocked).
    static int initialPageFor(int highestUnlockedLevel) {
        return highestUnlockedLevel > 0 ? (highestUnlockedLevel - 1) / kLevelsPerPage : 0;
    }
    static constexpr int kLevelsPerPage = kLevelsPerWorld;  // one world a page

    PageView* getPageView() const { return pageView; }
    SimpleMenuItem* getLeftArrow() const { return leftArrow; }
    SimpleMenuItem* getRightArrow() const { return rightArrow; }
    SimpleMenuItem* getHomeButton() const { return homeButton; }

    /// Takes the window size.
    LevelLayer();

private:
    /// The arrows and Home for a screen of `size` points.
    void layoutButtons(const kb::Size& size);

    PageView* pageView = nullptr;          // child
    SimpleMenuItem* leftArrow = nullptr;   // child of the menu
    SimpleMenuItem* rightArrow = nullptr;  // child of the menu
    SimpleMenuItem* homeButton = nullptr;  // child of the menu
    kb::Size winSize;
    kb::RefPtr<kb::EventListenerKeyboard> keyListener;
    bool leaving = false;
};

}  // namespace kobrisk
