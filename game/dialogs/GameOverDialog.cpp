/*
 * Builds the game-over panel with its title, three empty star slots and two buttons, and turns a
 * press into a dialog action. create loads the sheet first because init finds its pieces by frame
 * name. There is no reveal to wait for, so init enables the buttons itself. Presses run through
 * buttonClickHandler to dialogActionCallBack, and getButtonForAction maps an action back to its
 * button.
 */
#include "dialogs/GameOverDialog.h"

#include "app/GameAudio.h"
#include "core/Director.h"
#include "dialogs/DialogParts.h"
#include "menus/SimpleMenuItem.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "ui/Menu.h"

namespace kobrisk {

GameOverDialog* GameOverDialog::create() {
    kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gwo_dialog.plist");
    return kb::createAutoreleased<GameOverDialog>();
}

bool GameOverDialog::init() {
    if (!BaseDialog::init()) return false;
    kb::Sprite* sheet = kb::Sprite::createWithSpriteFrameName("gwo_gameover_dialog.png");
    if (!sheet) return false;
    panel = sheet;
    panel->setPositionX(kb::Director::getInstance()->getVisibleSize().width * 0.5f);
    addChild(panel);
    // The pieces are placed from this width so that both sides mirror: at W = 500 the slots sit at
    // 150, 250 and 350, and the buttons at 118 and 382.
    const float W = panel->getBoundingBox().size.width;

    if (kb::Sprite* title = kb::Sprite::createWithSpriteFrameName("gwo_gameover_text.png")) {
        title->setPosition(W * 0.5f, 230);
        panel->addChild(title);
    }
    const float x[3] = {150, W * 0.5f, W - 150};
    addStarSlots(panel, x, 165, 137, 16, 17);

    auto handler = [this](kb::Ref* sender) { buttonClickHandler(sender); };
    homeButton = SimpleMenuItem::create("dialog_btn_home.png", nullptr, handler);
    retryButton = SimpleMenuItem::create("dialog_btn_retry.png", nullptr, handler);
    if (homeButton) {
        homeButton->setPosition(118, 65);
        homeButton->setBouncing(false);
    }
    if (retryButton) {
        retryButton->setPosition(W - 118, 65);
        retryButton->setBouncing(false);
    }
    kb::Menu* menu = kb::Menu::create(homeButton, retryButton);
    menu->setAnchorPoint(kb::Vec2::ZERO);
    menu->setPosition(kb::Vec2::ZERO);
    panel->addChild(menu);
    setListeners();
    buttonsEnabled = true;
    return true;
}

void GameOverDialog::showDialog(kb::Node* host) {
    stopAllSoundEffects();
    BaseDialog::showDialog(host);
}

void GameOverDialog::buttonClickHandler(kb::Ref* sender) {
    if (!buttonsEnabled) return;
    playButtonSound();
    // The null test keeps an empty sender from matching a button that was never made or was
    // cleared in onExit.
    if (sender && sender == homeButton) dialogActionCallBack(ACTION_HOME);
    else if (sender && sender == retryButton) dialogActionCallBack(ACTION_RETRY);
}

kb::MenuItem* GameOverDialog::getButtonForAction(DialogAction action) const {
    if (action == ACTION_HOME) return homeButton;
    if (action == ACTION_RETRY) return retryButton;
    return nullptr;
}

void GameOverDialog::onExit() {
    BaseDialog::onExit();
    // The menu holds the buttons; clearing the plain pointers makes getButtonForAction return null
    // from here on.
    homeButton = retryButton = nullptr;
}

}  // namespace kobrisk
