// The image button: a 0.2 s squash on press, the callback only when released on it.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "menus/SimpleMenuItem.h"
#include "render/SpriteFrameCache.h"
#include "ui/Menu.h"

namespace {

using namespace kobrisk;

class MenuItemTest : public kbtest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before going on without assets.
        if (IsSkipped()) return;
        // The frames must be in the cache before the item is created, because the item looks its
        // image up by name.
        kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("dialog_reuse.plist");
        scene = kb::Scene::create();
        item = SimpleMenuItem::create("dialog_btn_home.png", nullptr, [this](kb::Ref*) { ++calls; });
        ASSERT_NE(item, nullptr);
        item->setPosition(200, 200);
        kb::Menu* menu = kb::Menu::create(item);
        menu->setPosition(kb::Vec2::ZERO);
        scene->addChild(menu);
        kb::Director::getInstance()->runWithScene(scene.get());
        // A frame of zero length brings the scene on without advancing time for the actions.
        kb::Director::getInstance()->mainLoop(0);
    }
    kb::EventDispatcher& dispatcher() { return *kb::Director::getInstance()->getEventDispatcher(); }
    kb::RefPtr<kb::Scene> scene;
    // Not owned here: the menu in the scene tree keeps the item alive, and the scene is held by
    // the reference above.
    SimpleMenuItem* item = nullptr;
    int calls = 0;
};

TEST_F(MenuItemTest, APressSquashesForPointTwoSecondsAndRestsAtOne) {
    EXPECT_FALSE(item->getBouncing());
    dispatcher().touchesBegan({{1, kb::Vec2(200, 200)}});
    step();
    EXPECT_LT(item->getScaleX(), 1.0f) << "squashed";
    dispatcher().touchesEnded({{1, kb::Vec2(200, 200)}});
    // Checked before another frame runs, so the callback has to fire within touchesEnded itself.
    EXPECT_EQ(calls, 1);
    // Twelve frames are 0.2 s; with the one run during the press, 13 have passed since the squash
    // began.
    step(12);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 1.0f);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
}

TEST_F(MenuItemTest, SlidingOffCallsNothing) {
    dispatcher().touchesBegan({{1, kb::Vec2(200, 200)}});
    dispatcher().touchesMoved({{1, kb::Vec2(500, 30)}});
    dispatcher().touchesEnded({{1, kb::Vec2(500, 30)}});
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuItemTest, ASecondPressRestartsTheSquash) {
    dispatcher().touchesBegan({{1, kb::Vec2(200, 200)}});
    step(4);
    dispatcher().touchesEnded({{1, kb::Vec2(200, 200)}});
    dispatcher().touchesBegan({{2, kb::Vec2(200, 200)}});
    // The second press comes 4 frames, about 0.07 s, into the first squash. One running action
    // means the old squash was replaced, not joined by another.
    EXPECT_EQ(item->getNumberOfRunningActions(), 1u);
    dispatcher().touchesEnded({{2, kb::Vec2(200, 200)}});
    EXPECT_EQ(calls, 2);
    step(13);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
}

TEST(SimpleMenuItem, AMissingFrameMakesNoItem) {
    EXPECT_EQ(SimpleMenuItem::create("no_such_frame.png", nullptr, nullptr), nullptr);
}

}  // namespace
