// The world pages and stage buttons: locks, stars, numbers, the locked-world panel, the page the
// screen opens on, the arrows, a tap on a stage and the way back.

#include "MenuFixture.h"
#include "core/Director.h"
#include "data/DataManager.h"
#include "events/EventDispatcher.h"
#include "loading/LoadingScene.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/PageView.h"
#include "menus/SimpleMenuItem.h"
#include "menus/StageChooserBackgroundLayer.h"
#include "menus/StageChooserLayer.h"
#include "menus/StageSelectorButton.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "scene/LevelScore.h"

namespace kbtest {
namespace {

using kobrisk::LevelLayer;
using kobrisk::StageChooserLayer;
using kobrisk::StageSelectorButton;

class StageSelectionTest : public MenuTest {
protected:
    // The returned layer belongs to the running scene, so it and its buttons must not be used
    // after the director is reset. Tests that change progress set it before calling this, because
    // the screen is built from the stored progress.
    LevelLayer* open() {
        kb::Director::getInstance()->runWithScene(LevelLayer::scene());
        step(30);  // the opening scroll settles
        return find<LevelLayer>(kb::Director::getInstance()->getRunningScene());
    }
    // Pages count from 0, so page 0 is world 1. A page without a chooser gives null.
    static StageChooserLayer* grid(LevelLayer* layer, int page) {
        return find<StageChooserLayer>(layer->getPageView()->getPage(page));
    }
    // Compares the frame on display with the cached frame of that name. A normal image that is not
    // a sprite counts as not showing it.
    static bool shows(StageSelectorButton* button, const std::string& frame) {
        auto* image = dynamic_cast<kb::Sprite*>(button->getNormalImage());
        return image && image->isFrameDisplayed(kb::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // An empty string stands for a chooser without a star count label, which lets a test compare
    // text and absence in one step.
    static std::string panelText(StageChooserLayer* chooser) {
        auto* label = dynamic_cast<kb::Label*>(chooser->getStarCountLabel());
        return label ? label->getString() : "";
    }
};

TEST_F(StageSelectionTest, FirstRunShowsOneOpenStageAndTwoLockedWorlds) {
    LevelLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getPageView()->getPageCount(), 3);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 0);

    StageChooserLayer* first = grid(layer, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getButtons().size(), 15u);
    StageSelectorButton* one = first->getButtons()[0];
    EXPECT_TRUE(shows(one, "world_1_stage_unlocked.png"));
    EXPECT_TRUE(one->isEnabled());
    EXPECT_TRUE(one->getStars().empty());
    EXPECT_EQ(one->getLock(), nullptr);
    ASSERT_NE(one->getNumberLabel(), nullptr);
    EXPECT_EQ(dynamic_cast<kb::Label*>(one->getNumberLabel())->getString(), "1");
    // A locked stage swaps its number for a lock, so both are checked: the lock must exist and the
    // label must not.
    for (size_t i = 1; i < 15; ++i) {
        StageSelectorButton* locked = first->getButtons()[i];
        EXPECT_TRUE(shows(locked, "world_1_stage_locked.png")) << i;
        EXPECT_FALSE(locked->isEnabled()) << i;
        EXPECT_NE(locked->getLock(), nullptr) << i;
        EXPECT_EQ(locked->getNumberLabel(), nullptr) << i;
    }
    EXPECT_EQ(first->getLockedPanel(), nullptr);
    // The panels show the stars earned over the stars needed, so these lines also fix the
    // thresholds at 27 for world 2 and 63 for world 3.
    EXPECT_EQ(panelText(grid(layer, 1)), "0/27");
    EXPECT_EQ(panelText(grid(layer, 2)), "0/63");
}

TEST_F(StageSelectionTest, ButtonsFillRowsLeftToRightFromTheTop) {
    LevelLayer* layer = open();
    const auto& buttons = grid(layer, 0)->getButtons();
    const float bw = buttons[0]->getContentSize().width, bh = buttons[0]->getContentSize().height;
    // Five buttons between margins of 40 leave four gaps across. Three rows between 90 points at
    // the top and 70 at the bottom leave two gaps down. If buttons were 80 by 40, both gaps would
    // come to 40.
    const float gapX = (640 - 80 - 5 * bw) * 0.25f, gapY = (360 - 160 - 3 * bh) * 0.5f;
    EXPECT_FLOAT_EQ(buttons[0]->getPositionX(), 40 + bw * 0.5f);
    EXPECT_FLOAT_EQ(buttons[0]->getPositionY(), 360 - 90 - bh * 0.5f);
    EXPECT_FLOAT_EQ(buttons[4]->getPositionX(), 40 + 4 * (bw + gapX) + bw * 0.5f);
    EXPECT_FLOAT_EQ(buttons[4]->getPositionX() + bw * 0.5f, 600);  // the right margin is 40 too
    // Index 14 is the fifth button of the third row, so two rows and two gaps lie above it.
    EXPECT_FLOAT_EQ(buttons[14]->getPositionY(), 360 - 90 - 2 * (bh + gapY) - bh * 0.5f);
    EXPECT_FLOAT_EQ(buttons[14]->getPositionY() - bh * 0.5f, 70);
    // Numbers count across worlds.
    setProgress(45, {});
    // The open screen was built from the old progress and has to go before a new one is opened.
    // The buttons reference taken above is not used after this point.
    kb::Director::getInstance()->reset();
    LevelLayer* all = open();
    // World 1 holds 15 stages, so the first button of the second page is number 16. It has a label
    // to read because the progress was set to unlock up to level 45.
    auto* sixteen = dynamic_cast<kb::Label*>(grid(all, 1)->getButtons()[0]->getNumberLabel());
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->getString(), "16");
}

TEST_F(StageSelectionTest, StarsSitOnTheBottomEdgeCentredAsIfThreeWereEarned) {
    // Stage 1 gets two stars, stage 2 three, and stage 3 is open with none, so the three looks can
    // be compared on one page.
    setProgress(3, {{1, 2}, {2, 3}});
    LevelLayer* layer = open();
    const auto& buttons = grid(layer, 0)->getButtons();
    // Named for its two stars: this is the button of stage 1.
    StageSelectorButton* two = buttons[0];
    EXPECT_TRUE(shows(two, "world_1_stage_played.png"));
    ASSERT_EQ(two->getStars().size(), 2u);
    EXPECT_EQ(buttons[1]->getStars().size(), 3u);
    EXPECT_TRUE(buttons[2]->getStars().empty());
    // Being open is not enough for the played image; a stage without stars keeps the unlocked one.
    EXPECT_TRUE(shows(buttons[2], "world_1_stage_unlocked.png"));
    const float bw = two->getContentSize().width;
    const float sw = two->getStars()[0]->getContentSize().width;
    // Room is kept for three stars and two gaps of 5, however many were earned. With a button 70
    // wide and stars 16 wide, x0 is 6 and the centres fall at 14, 35 and 56, so two stars fill the
    // left and middle places.
    const float x0 = (bw - 3 * sw - 10) * 0.5f;
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(two->getStars()[static_cast<size_t>(k)]->getPositionX(), x0 + sw * 0.5f + k * (sw + 5));
        EXPECT_FLOAT_EQ(two->getStars()[static_cast<size_t>(k)]->getPositionY(), 0);
    }
    // Three stars span the button symmetrically.
    const auto& three = buttons[1]->getStars();
    // Equal distances from both edges make the outer centres add up to the button width, as 14 +
    // 56 = 70 does for a width of 70.
    EXPECT_NEAR(three[0]->getPositionX() + three[2]->getPositionX(), bw, 0.01);
}

TEST_F(StageSelectionTest, TheLockedPanelFollowsTheStarTotalNotTheStoredFlag) {
    struct Case {
        int totalStars;
        std::string world2Panel;
    };
    // The two totals sit on either side of the threshold of 27, so an error of one star in the
    // comparison would show.
    for (const Case& c : {Case{26, "26/27"}, Case{27, ""}}) {
        SCOPED_TRACE(c.totalStars);
        std::vector<std::pair<int, int>> stars;
        // Deals out up to three stars per level from level 1 on: 26 gives eight levels three stars
        // and the ninth two, while 27 gives nine levels three.
        for (int id = 1, left = c.totalStars; left > 0; ++id, left -= 3) stars.push_back({id, std::min(3, left)});
        setProgress(15, stars);
        // The stored flag is set against the star total, unlocked at 26 and locked at 27. A panel
        // that followed the flag would fail both cases.
        kobrisk::DataManager::getInstance()->getWorldInfoByID(2)->setUnlocked(c.totalStars < 27);
        LevelLayer* layer = open();
        StageChooserLayer* second = grid(layer, 1);
        EXPECT_EQ(second->getLockedPanel() != nullptr, !c.world2Panel.empty());
        EXPECT_EQ(panelText(second), c.world2Panel);
        EXPECT_EQ(panelText(grid(layer, 2)), std::to_string(c.totalStars) + "/63");
        kb::Director::getInstance()->reset();
    }
}

TEST_F(StageSelectionTest, OpensOnThePageOfTheHighestUnlockedLevel) {
    // The page of the world that holds the highest unlocked stage, never a locked one after it.
    const std::pair<int, int> cases[] = {{1, 0},  {14, 0}, {15, 0}, {16, 1}, {29, 1},
                                         {30, 1}, {31, 2}, {44, 2}, {45, 2}};
    // The cases lie around the world boundaries. With 15 stages to a world the page is (highest -
    // 1) / 15 in whole numbers, so 30 gives 1 and 31 gives 2.
    for (auto [highest, page] : cases) {
        SCOPED_TRACE(highest);
        setProgress(highest, {});
        LevelLayer* layer = open();
        EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), page);
        // The page index alone could be right while the view is still elsewhere. The content must
        // have moved left by one screen width per page, to -1280 for page 2.
        EXPECT_FLOAT_EQ(layer->getPageView()->getChildren()[0]->getPositionX(), -640.0f * page);
        kb::Director::getInstance()->reset();
    }
}

TEST_F(StageSelectionTest, ArrowsShowOnlyWhereThereIsAPage) {
    LevelLayer* layer = open();
    EXPECT_FALSE(layer->getLeftArrow()->isVisible());
    EXPECT_TRUE(layer->getRightArrow()->isVisible());
    // The callback is called directly, so this covers the paging and not the hit test of the
    // arrow.
    layer->rightArrowBtnCallback(nullptr);
    step(30);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 1);
    EXPECT_TRUE(layer->getLeftArrow()->isVisible());
    EXPECT_TRUE(layer->getRightArrow()->isVisible());
    layer->rightArrowBtnCallback(nullptr);
    step(30);
    layer->rightArrowBtnCallback(nullptr);  // already on the last page
    step(30);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 2);
    EXPECT_TRUE(layer->getLeftArrow()->isVisible());
    EXPECT_FALSE(layer->getRightArrow()->isVisible());
    // The third press turned no page but still plays the button sound, hence three plays for two
    // page changes.
    EXPECT_EQ(audio->countEffectPlays("button.mp3"), 3u);
}

TEST_F(StageSelectionTest, ASwipePastAQuarterOfTheWidthTurnsThePage) {
    LevelLayer* layer = open();
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    // Move and lift report the same point, so dx is the whole distance dragged. A negative dx goes
    // towards the next page, a positive one back.
    auto swipe = [&](float dx) {
        events->touchesBegan({{1, {400, 300}}});
        events->touchesMoved({{1, {400 + dx, 300}}});
        events->touchesEnded({{1, {400 + dx, 300}}});
        step(30);
    };
    swipe(-150);  // under a quarter (160)
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 0);
    // A quarter of the 640 point width is 160, so 170 is just enough where 150 was not.
    swipe(-170);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 1);
    swipe(170);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 0);
    swipe(170);  // nothing before the first page
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 0);
}

TEST_F(StageSelectionTest, ADragThatBeginsOnAStageMovesThePageAndNeverStartsTheLevel) {
    struct Case {
        const char* name;
        float dx;
        bool withMove;  // a move event between the touch and the lift
        int page;
    };
    const Case cases[] = {
        {"past the page threshold", -200, true, 1},
        {"beyond 10 points, under the page threshold", -40, true, 0},
        {"beyond 10 points without a move event", -40, false, 0},
        {"just beyond 10 points", 11, true, 0},
    };
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setProgress(2, {});
        LevelLayer* layer = open();
        // Button 1 is stage 2, the highest one unlocked above. It has to be enabled, or a missing
        // level start would prove nothing about the drag.
        StageSelectorButton* stage = grid(layer, 0)->getButtons()[1];
        ASSERT_TRUE(stage->isEnabled());
        // A button's position is relative to its parent, while touches are given in world
        // coordinates.
        const kb::Vec2 p = stage->getParent()->convertToWorldSpace(stage->getPosition());
        events->touchesBegan({{1, p}});
        step();
        EXPECT_TRUE(stage->isSelected());
        if (c.withMove) {
            events->touchesMoved({{1, p + kb::Vec2(c.dx, 0)}});
            step();
            EXPECT_FALSE(stage->isSelected()) << "a drag lets the stage go at once";
        }
        // In the case without a move event, the place of the lift is the sole sign of a drag, so
        // the distance has to be judged again when the finger goes up.
        events->touchesEnded({{1, p + kb::Vec2(c.dx, 0)}});
        step(30);
        EXPECT_EQ(find<kobrisk::LoadingScene>(kb::Director::getInstance()->getRunningScene()), nullptr);
        EXPECT_FALSE(stage->isSelected());
        EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), c.page);
        // Drags of 40 or 11 points move the content a little, and by now it must have returned to
        // the exact offset of its page.
        EXPECT_FLOAT_EQ(layer->getPageView()->getChildren()[0]->getPositionX(), -640.0f * c.page);
        kb::Director::getInstance()->reset();
    }
    // A finger that wobbles less than 10 points is still a tap.
    setProgress(2, {});
    LevelLayer* layer = open();
    StageSelectorButton* stage = grid(layer, 0)->getButtons()[1];
    // The wobble below, (-6, 4), is about 7.2 points long, which stays under the limit of 10.
    const kb::Vec2 p = stage->getParent()->convertToWorldSpace(stage->getPosition());
    events->touchesBegan({{1, p}});
    events->touchesMoved({{1, p + kb::Vec2(-6, 4)}});
    events->touchesEnded({{1, p + kb::Vec2(-6, 4)}});
    step();
    auto* loading = find<kobrisk::LoadingScene>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLevelId(), 2);
}

TEST_F(StageSelectionTest, TappingAnOpenStageRecordsItAndOpensTheLoadingScene) {
    setProgress(2, {});
    LevelLayer* layer = open();
    const auto& buttons = grid(layer, 0)->getButtons();
    // Button 2 is stage 3, one past the highest unlocked. It goes first, while the chooser is
    // still on screen to take the second tap.
    tap(buttons[2]->getParent()->convertToWorldSpace(buttons[2]->getPosition()));  // locked
    EXPECT_EQ(find<kobrisk::LoadingScene>(kb::Director::getInstance()->getRunningScene()), nullptr);
    tap(buttons[1]->getParent()->convertToWorldSpace(buttons[1]->getPosition()));
    auto* loading = find<kobrisk::LoadingScene>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLoadingType(), kobrisk::LoadingScene::LOADING_GAME);
    EXPECT_EQ(loading->getLevelId(), 2);
    EXPECT_TRUE(loading->getClearCaches());
    // The level score singleton has to know the choice by the time the loading scene is up: level
    // 2, which lies in world 1.
    EXPECT_EQ(kobrisk::LevelScore::getInstance()->getCurrentWorld(), 1);
    EXPECT_EQ(kobrisk::LevelScore::getInstance()->getCurrentLevel(), 2);
}

TEST_F(StageSelectionTest, PressedStagesGrow) {
    LevelLayer* layer = open();
    StageSelectorButton* one = grid(layer, 0)->getButtons()[0];
    one->selected();
    // The growth is applied to the image, so it is the image's scale that is read, not the
    // button's.
    EXPECT_FLOAT_EQ(one->getNormalImage()->getScale(), 1.2f);
    one->unselected();
    EXPECT_FLOAT_EQ(one->getNormalImage()->getScale(), 1.0f);
}

TEST_F(StageSelectionTest, BackReturnsToTheMainMenuWithAHalfSecondFade) {
    open();
    // Opening the screen asks for the banner once; the count at the end checks that leaving hides
    // it once.
    EXPECT_EQ(bridge->callsOf("showBannerAd").size(), 1u);
    pressBack();
    step();
    auto* transition = dynamic_cast<kobrisk::TransitionScene*>(kb::Director::getInstance()->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getKind(), kobrisk::TRANSITION_FADE_BLACK);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
    pressBack();  // a second Back during the fade changes nothing
    // Thirty frames are the 0.5 s of the fade. Had the second Back started a new transition, the
    // main menu would not be in place as expected.
    step(30);
    EXPECT_NE(find<kobrisk::MainScene>(kb::Director::getInstance()->getRunningScene()), nullptr);
    // One call in spite of two presses of Back shows that the screen was left a single time.
    EXPECT_EQ(bridge->callsOf("hideBannerAd").size(), 1u);
}

}  // namespace
}  // namespace kbtest
