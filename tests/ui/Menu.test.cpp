// Menus: touches select, leave, activate; disabled items and hidden menus ignore them.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "events/EventDispatcher.h"
#include "render/Sprite.h"
#include "ui/Menu.h"

using namespace kb;

namespace {

// Puts one menu with one item on stage and turns touches into calls on the real dispatcher.
// Activations and the last sender are recorded by the item's callback.
class MenuTest : public kbtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writeSolidPNG("button.png", 10, 10, kbtest::kRed);
        writeSolidPNG("button_on.png", 10, 10, kbtest::kGreen);
        item = MenuItemImage::create("button.png", "button_on.png", [this](Ref* sender) {
            ++activations;
            lastSender = sender;
        });
        // A fatal failure here leaves SetUp at once and skips the test body, so the null item is
        // never used.
        ASSERT_TRUE(item);
        item->setPosition(20, 20);  // covers 15..25 in the menu's space
        menu = Menu::create(item);
        // With the menu at the origin, the item's position and the touch points share one
        // coordinate space. A new menu would otherwise sit at the centre of the visible area.
        menu->setPosition(Vec2::ZERO);
        scene()->addChild(menu);
        renderFrame();  // on stage: the menu's listener is live
    }
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    // The three helpers share touch id 1, so a down, move and up in a row are one finger's path.
    void down(Vec2 p) { events()->touchesBegan({{1, p}}); }
    void move(Vec2 p) { events()->touchesMoved({{1, p}}); }
    void up(Vec2 p) { events()->touchesEnded({{1, p}}); }

    MenuItemImage* item = nullptr;
    Menu* menu = nullptr;
    int activations = 0;
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, TapOnItemSelectsThenActivatesOnRelease) {
    down({21, 19});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_EQ(activations, 0);
    up({21, 19});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(lastSender, item);
}

TEST_F(MenuTest, SlidingOffUnselectsAndCallsNothing) {
    down({20, 20});
    move({40, 40});
    EXPECT_FALSE(item->isSelected());
    up({40, 40});
    EXPECT_EQ(activations, 0);

    // Back onto the item before lifting counts.
    down({20, 20});
    move({40, 40});
    move({22, 22});
    EXPECT_TRUE(item->isSelected());
    up({22, 22});
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, TouchesThatCannotReachTheItemAreIgnored) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"outside", [] {}},
        {"disabled item", [this] { item->setEnabled(false); }},
        {"hidden item", [this] { item->setVisible(false); }},
        {"disabled menu", [this] { menu->setEnabled(false); }},
        {"hidden menu", [this] { menu->setVisible(false); }},
    };
    // The cases share one fixture, so the four flags are set back before each case spoils one of
    // them. The activation count is not reset: a single stray call would fail its own case and
    // those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->setEnabled(true);
        item->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
        c.setUp();
        Vec2 p = std::string(c.name) == "outside" ? Vec2(50, 50) : Vec2(20, 20);
        down(p);
        EXPECT_FALSE(item->isSelected());
        up(p);
        EXPECT_EQ(activations, 0);
    }
}

TEST_F(MenuTest, ScaledItemIsHitWhereItIsDrawnAndCallbackMayRemoveTheMenu) {
    // Scaling works about the centre: 10 points become 20, so the item reaches 10 points each way
    // from 20. The touch at (11, 29) would miss the unscaled 15..25.
    item->setScale(2);  // now covers 10..30
    down({11, 29});
    EXPECT_TRUE(item->isSelected());
    up({11, 29});
    EXPECT_EQ(activations, 1);

    // This replaces the counting callback. It takes the menu off the scene while the dispatcher is
    // still delivering the release, so the item and menu pointers must not be used afterwards.
    item->setCallback([this](Ref*) { menu->removeFromParent(); });
    down({20, 20});
    up({20, 20});  // must not touch freed memory (run under ASan)
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(MenuTest, NewMenuSitsAtTheCentreOfTheVisibleArea) {
    Menu* fresh = Menu::create();
    EXPECT_EQ(fresh->getPosition(), Vec2(W / 2.0f, H / 2.0f));
    // The selected image and the callback may both be null; the size then comes from the normal
    // sprite.
    MenuItemSprite* sprite = MenuItemSprite::create(Sprite::create("button.png"), nullptr, nullptr);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    EXPECT_EQ(MenuItemImage::create("missing.png", "", nullptr), nullptr);
}

}  // namespace
