/*
 * Builds one world's stage buttons and, when the star total is too low, a dimming panel with a
 * popup over them, then hands all placement to a ScreenLayout child that calls layout() at once
 * and after each size change. Buttons are placed by their slot, so building and layout share the
 * slots list. A touch listener answers taps on disabled buttons with a shake and a short caption,
 * and stays quiet while the panel is up.
 */
#include "menus/StageChooserLayer.h"

#include <algorithm>

#include "actions/Actions.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/Touch.h"
#include "menus/ScreenLayout.h"
#include "menus/StageChooserBackgroundLayer.h"
#include "menus/StageSelectorButton.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "ui/Menu.h"

namespace kobrisk {

StageChooserLayer* StageChooserLayer::create(int worldId) { return kb::createAutoreleased<StageChooserLayer>(worldId); }

bool StageChooserLayer::init(int id) {
    if (!kb::Node::init()) return false;
    DataManager* data = DataManager::getInstance();
    WorldInfo* world = data->getWorldInfoByID(id);
    if (!world) {
        KB_LOGE("StageChooserLayer", "no world %d in the progress data", id);
        return false;
    }
    worldId = id;
    setContentSize(kb::Director::getInstance()->getVisibleSize());

    menu = kb::Menu::create();
    menu->setPosition(kb::Vec2::ZERO);
    addChild(menu);
    for (const kb::RefPtr<LevelInfo>& level : data->getLevelInfoListByWorldID(worldId)) {
        StageSelectorButton* button = StageSelectorButton::create(level.get());
        // A button that could not be made still takes its slot as null, so the stages after it
        // keep their own places in the grid; the buttons list holds only real ones.
        slots.push_back(button);
        if (!button) continue;
        menu->addChild(button);
        buttons.push_back(button);
    }
    addLockedStageFeedback();

    // Decided by the star total alone; the stored unlocked flag plays no part.
    const int total = data->getTotalStar();
    // The lock is decided once, while the layer is built: 29 stars against a need of 30 bring the
    // panel, 30 do not. Stars earned later show in a newly built layer.
    if (total < world->getStarNeeded()) buildLockedPanel(total, world->getStarNeeded());
    // Comes last because create() runs layout() before it returns, and layout() places the buttons
    // and the panel that must exist by then.
    addChild(ScreenLayout::create([this](const kb::Size& size) { layout(size); }));
    return true;
}

void StageChooserLayer::layout(const kb::Size& size) {
    setContentSize(size);
    // Five across and three down, 40 points in from the sides, 70 above the bottom and 90 below
    // the top. Where that leaves the picture's panel (a tall or a short screen) the grid sits on
    // the panel instead, under the title, the buttons shrinking on a short screen.
    const WorldPageLayout page(size);
    // The first button's size stands for all of them; 96 by 60 serves when no button could be
    // made.
    float bw = 96, bh = 60;
    for (StageSelectorButton* b : buttons) {
        bw = b->getContentSize().width;
        bh = b->getContentSize().height;
        break;
    }
    const float W = size.width, H = size.height;
    const float minGap = 8;
    // Five columns have four gaps and three rows have two. On 640 by 480 with 96 by 60 buttons,
    // gapX is (640 - 80 - 480) / 4 = 20 and gapY is (480 - 160 - 180) / 2 = 70.
    float scale = 1, left = 40, top = H - 90, gapX = (W - 80 - 5 * bw) * 0.25f, gapY = (H - 160 - 3 * bh) * 0.5f;
    const bool standardFits =
        gapY >= minGap && 70 >= page.panel.getMinY() && H - 90 <= std::min(page.panel.getMaxY(), page.titleBottom - 6);
    if (!standardFits) {
        const kb::Rect& area = page.gridArea;
        // The largest scale, never above 1, that still leaves gaps of 8 points both ways. An area
        // 151 high with 60-point buttons gives (151 - 16) / 180 = 0.75, unless the width asks for
        // less.
        scale = std::min({1.0f, (area.size.height - 2 * minGap) / (3 * bh), (area.size.width - 4 * minGap) / (5 * bw)});
        gapX = (area.size.width - 5 * bw * scale) * 0.25f;
        // Rows stay within 0.6 of a button's height of each other, so a tall area does not pull
        // them apart; top then centres the block of three rows in the area.
        gapY = std::min((area.size.height - 3 * bh * scale) * 0.5f, bh * scale * 0.6f);
        left = area.getMinX();
        top = area.getMidY() + (3 * bh * scale + 2 * gapY) * 0.5f;
    }
    const float sw = bw * scale, sh = bh * scale;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        StageSelectorButton* button = slots[slot];
        if (!button) continue;
        button->setScale(scale);
        // Slots fill row by row from the top left, and positions are button centres. With the 640
        // by 480 numbers above, slot 7 is column 2, row 1: x = 40 + 2 * 116 + 48 = 320, y = 390 -
        // 130 - 30 = 230.
        const float x = left + static_cast<float>(slot % 5) * (sw + gapX) + sw * 0.5f;
        const float y = top - static_cast<float>(slot / 5) * (sh + gapY) - sh * 0.5f;
        button->setPosition(x, y);
    }
    if (lockedPanel) {
        const kb::Size shadow = lockedPanel->getContentSize();
        if (shadow.width > 0 && shadow.height > 0) {
            lockedPanel->setScaleX(size.width / shadow.width);
            lockedPanel->setScaleY(size.height / shadow.height);
        }
        lockedPanel->setPosition(size.width * 0.5f, size.height * 0.5f);
        if (lockedPopup) {
            // The popup is a child of the dimming sprite: undo its stretch, then fit the screen.
            const kb::Size p = lockedPopup->getContentSize();
            const float fit = fitScale(p, kb::Size(size.width - 2 * kEdgeMargin, size.height - 2 * kEdgeMargin));
            // Scales multiply down the tree: a 640-point shadow on an 800-point screen is
            // stretched by 1.25, so a popup with fit 1 gets 0.8 and shows undistorted.
            lockedPopup->setScaleX(fit / lockedPanel->getScaleX());
            lockedPopup->setScaleY(fit / lockedPanel->getScaleY());
            lockedPopup->setPosition(shadow.width * 0.5f, shadow.height * 0.5f);
        }
    }
}

void StageChooserLayer::addLockedStageFeedback() {
    // A locked stage takes no tap, but it answers one: it shakes and says what opens it.
    auto* listener = kb::EventListenerTouchOneByOne::create();
    // Each path returns false, so the touch is never claimed here and the listener hears nothing
    // more of it after its start.
    listener->onTouchBegan = [this](kb::Touch* touch, kb::Event*) {
        if (lockedPanel || !isVisible()) return false;
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            StageSelectorButton* button = slots[slot];
            if (!button || button->isEnabled() || !button->getParent()) continue;
            // The bounding box is in the parent's space, so the touch has to be converted to that
            // space before the two are compared.
            const kb::Vec2 local = button->getParent()->convertToNodeSpace(touch->getLocation());
            if (!button->getBoundingBox().containsPoint(local)) continue;
            shakeLockedStage(button, static_cast<int>(slot));
            return false;
        }
        return false;
    };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void StageChooserLayer::shakeLockedStage(StageSelectorButton* button, int slot) {
    constexpr int kShakeTag = 0x5EA4;
    // A second shake would read its home position in mid-swing and leave the button resting off
    // its place, so a tap during the 0.24 seconds of a running shake is ignored.
    if (button->getActionByTag(kShakeTag)) return;
    const kb::Vec2 home = button->getPosition();
    kb::Action* shake = kb::Sequence::create(
        kb::MoveTo::create(0.05f, home + kb::Vec2(-6, 0)), kb::MoveTo::create(0.05f, home + kb::Vec2(6, 0)),
        kb::MoveTo::create(0.05f, home + kb::Vec2(-4, 0)), kb::MoveTo::create(0.05f, home + kb::Vec2(4, 0)),
        kb::MoveTo::create(0.04f, home));
    shake->setTag(kShakeTag);
    button->runAction(shake);
    // What opens it: a star on the stage before it.
    if (hint && hint->getParent()) hint->removeFromParent();
    // Without level info the zero-based slot serves, being the number of the stage before it
    // within this page. Level 1 gives 0, which has no stage before it and reads "Locked".
    const int previous = button->getLevelInfo() ? button->getLevelInfo()->getLevelId() - 1 : slot;
    kb::Label* caption = kb::Label::createWithTTF(
        previous > 0 ? kb::formatString("Needs 1 star on stage %d", previous) : "Locked", "gautamib.ttf", 16);
    caption->setTextColor(kb::Color4B(255, 255, 255, 255));
    caption->enableOutline(kb::Color4B(60, 36, 20, 255), 2);
    // The reference keeps the caption alive after RemoveSelf has taken it off the layer, so the
    // next shake can still ask whether it has a parent.
    hint = caption;
    const kb::Rect box = button->getBoundingBox();
    // Centred over the button, but held far enough in that its ends stay 6 points from the
    // screen's sides; this matters for the outer columns.
    caption->setPosition(std::clamp(box.getMidX(), caption->getContentSize().width * 0.5f + kEdgeMargin,
                                    getContentSize().width - caption->getContentSize().width * 0.5f - kEdgeMargin),
                         box.getMaxY() + caption->getContentSize().height * 0.5f + 2);
    // Order 5 draws the caption over the buttons and leaves it under the lock panel's 10.
    addChild(caption, 5);
    caption->runAction(
        kb::Sequence::create(kb::DelayTime::create(1.2f), kb::FadeOut::create(0.3f), kb::RemoveSelf::create(true)));
}

void StageChooserLayer::buildLockedPanel(int totalStars, int starsNeeded) {
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    kb::Sprite* shadow = kb::Sprite::create("shadow_tile.png", kb::Rect(0, 0, size.width, size.height));
    if (!shadow) {
        KB_LOGW("StageChooserLayer", "shadow_tile.png is missing; world %d shows no lock panel", worldId);
        return;
    }
    shadow->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(shadow, 10);
    lockedPanel = shadow;

    kb::Sprite* popup = kb::Sprite::createWithSpriteFrameName("popup_base_2.png");
    // With the popup's frame missing the dimming sprite stays: lockedPanel is already set, so the
    // world still looks locked and its stages do not shake.
    if (!popup) return;
    popup->setPosition(shadow->getContentSize().width * 0.5f, shadow->getContentSize().height * 0.5f);
    shadow->addChild(popup);
    lockedPopup = popup;
    const float pw = popup->getContentSize().width, ph = popup->getContentSize().height;

    if (kb::Sprite* master = kb::Sprite::createWithSpriteFrameName("the_master.png")) {
        master->setPosition(0.125f * pw, 0.5f * ph);
        popup->addChild(master);
    }
    // Dark brown on the cream card; the lines shrink rather than run past its edge.
    const kb::Color4B ink(74, 42, 20, 255);
    // Centred at 7/12 with a width of 0.62, the text runs from about 0.27 to 0.89 of the card, to
    // the right of the picture centred at 0.125.
    const float textX = 7.0f / 12 * pw, textWidth = 0.62f * pw;
    kb::Label* earn = kb::Label::createWithTTF("You should earn", "gautamib.ttf", 25);
    earn->setTextColor(ink);
    earn->setShrinkToFit(textWidth);
    earn->setPosition(textX, 9.0f / 12 * ph);
    popup->addChild(earn);
    kb::Label* unlock = kb::Label::createWithTTF("to unlock this chapter", "gautamib.ttf", 25);
    unlock->setTextColor(ink);
    unlock->setShrinkToFit(textWidth);
    unlock->setPosition(textX, 3.0f / 12 * ph);
    popup->addChild(unlock);
    kb::Label* count =
        kb::Label::createWithTTF(std::to_string(totalStars) + "/" + std::to_string(starsNeeded), "gautamib.ttf", 40);
    count->setTextColor(ink);
    count->setPosition(textX, 0.5f * ph);
    popup->addChild(count);
    starCountLabel = count;

    if (kb::Sprite* container = kb::Sprite::createWithSpriteFrameName("dialog_star_container.png")) {
        if (kb::Sprite* star = kb::Sprite::createWithSpriteFrameName("dialog_star.png")) {
            star->setPosition(container->getContentSize().width * 0.5f, container->getContentSize().height * 0.5f);
            container->addChild(star);
        }
        // Takes its height from the count label, so the star stays 20 points above the number's
        // centre if that label is moved.
        container->setPosition(13.0f / 16 * pw, count->getPositionY() + 20);
        popup->addChild(container);
    }
}

}  // namespace kobrisk
