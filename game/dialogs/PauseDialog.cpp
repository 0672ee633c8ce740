/*
 * Builds the pause panel with its star slots, best score and three buttons, then turns a press
 * into a DialogAction. The missing panel frame is the one art failure that stops init; the fill,
 * labels and buttons are each tested before they are placed. The buttons share one handler, which
 * tells them apart by address and passes the action to dialogActionCallBack. The same pointers
 * answer getButtonForAction until onExit clears them.
 */
#include "dialogs/PauseDialog.h"

#include "core/Director.h"
#include "dialogs/DialogParts.h"
#include "menus/SimpleMenuItem.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "ui/Menu.h"

namespace kobrisk {

PauseDialog* PauseDialog::create() {
    kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pause_dialog.plist");
    return kb::createAutoreleased<PauseDialog>();
}

bool PauseDialog::init() {
    if (!BaseDialog::init()) return false;
    kb::Sprite* sheet = kb::Sprite::createWithSpriteFrameName("pause_dialog.png");
    if (!sheet) return false;
    panel = sheet;
    panel->setPositionX(kb::Director::getInstance()->getVisibleSize().width * 0.5f);
    addChild(panel);
    // Children are placed in the panel's unscaled space. The bounding box gives that width because
    // the new sprite still has scale 1; read after a rescale, it would shift everything below.
    const float W = panel->getBoundingBox().size.width;

    if (kb::Sprite* fill = kb::Sprite::createWithSpriteFrameName("pause_dialog_fill.png")) {
        fill->setPosition(W * 0.5f, 127.5f);
        panel->addChild(fill);
        const float F = fill->getBoundingBox().size.width;
        // Slot centres inside the fill: 40 from either side and one in the middle. A fill 300 wide
        // gives 40, 150 and 260.
        const float x[3] = {40, F * 0.5f, F - 40};
        addStarSlots(fill, x, 91.5f, 62, 15, 15);
    }
    if (kb::Label* caption = kb::Label::createWithTTF("Your Best", kDialogFont, 22)) {
        caption->setTextColor(kb::Color4B(0, 0, 0, 255));
        caption->setPosition(W * 0.5f, 256);
        panel->addChild(caption);
    }
    // Under "Your Best": the level's stored best score.
    scoreLabel = makeDialogLabel(levelBestScoreText(), 40);
    if (scoreLabel) {
        scoreLabel->setPosition(W * 0.5f, 210);
        panel->addChild(scoreLabel);
    }

    auto handler = [this](kb::Ref* sender) { buttonClickHandler(sender); };
    homeButton = SimpleMenuItem::create("dialog_btn_home.png", nullptr, handler);
    retryButton = SimpleMenuItem::create("dialog_btn_retry.png", nullptr, handler);
    resumeButton = SimpleMenuItem::create("dialog_btn_resume.png", nullptr, handler);
    // Home and resume sit 87.5 from opposite edges with retry midway; a panel 500 wide puts them
    // at 87.5, 250 and 412.5.
    if (homeButton) homeButton->setPosition(87.5f, 50);
    if (retryButton) retryButton->setPosition(W * 0.5f, 50);
    if (resumeButton) resumeButton->setPosition(W - 87.5f, 50);
    for (SimpleMenuItem* b : {homeButton, retryButton, resumeButton})
        if (b) b->setBouncing(false);
    kb::Menu* menu = kb::Menu::create(homeButton, retryButton, resumeButton);
    menu->setAnchorPoint(kb::Vec2::ZERO);
    menu->setPosition(kb::Vec2::ZERO);
    panel->addChild(menu);
    return true;
}

void PauseDialog::buttonClickHandler(kb::Ref* sender) {
    playButtonSound();
    // The sender is tested first because a button that failed to load is null, and a null sender
    // would otherwise match it.
    if (sender && sender == retryButton) dialogActionCallBack(ACTION_RETRY);
    else if (sender && sender == resumeButton) dialogActionCallBack(ACTION_RESUME);
    else if (sender && sender == homeButton) dialogActionCallBack(ACTION_HOME);
}

kb::MenuItem* PauseDialog::getButtonForAction(DialogAction action) const {
    switch (action) {
        case ACTION_RETRY: return retryButton;
        case ACTION_RESUME: return resumeButton;
        case ACTION_HOME: return homeButton;
        default: return nullptr;
    }
}

// The pointers only refer to nodes in the panel, so they are cleared on exit and a later
// getButtonForAction returns null, not an old address.
void PauseDialog::onExit() {
    unscheduleAllCallbacks();
    BaseDialog::onExit();
    retryButton = resumeButton = homeButton = nullptr;
    scoreLabel = nullptr;
}

}  // namespace kobrisk
