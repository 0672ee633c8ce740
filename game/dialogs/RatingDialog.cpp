/*
 * Shows a panel with a rate and a close button, and records in the user defaults that the rate
 * button was pressed. init builds the panel without placing it vertically; showDialog does that
 * and fades it in, going its own way instead of calling the base version. Both button callbacks
 * end in closeDialog.
 */
#include "dialogs/RatingDialog.h"

#include "actions/Actions.h"
#include "core/Director.h"
#include "core/UserDefault.h"
#include "dialogs/DialogParts.h"
#include "render/Sprite.h"
#include "services/NativeBridge.h"
#include "ui/Menu.h"

#ifndef KOBRISK_STORE_URL
// A build can define its own store page before this point, and this one is then left out.
#define KOBRISK_STORE_URL "https://play.google.com/store/apps/details?id=com.velmora.kobrisk"
#endif

namespace kobrisk {

const char* RatingDialog::getStoreUrl() { return KOBRISK_STORE_URL; }

RatingDialog* RatingDialog::create() { return kb::createAutoreleased<RatingDialog>(); }

bool RatingDialog::init() {
    if (!BaseDialog::init()) return false;
    // Keeps the screen behind bright. The node itself stays, and showDialog still runs its fade on
    // it.
    if (shadowSprite) shadowSprite->setVisible(false);
    kb::Sprite* background = kb::Sprite::createWithSpriteFrameName("rate_bg.png");
    if (!background) return false;
    panel = background;
    panel->setPositionX(kb::Director::getInstance()->getVisibleSize().width * 0.5f);
    addChild(panel);
    const kb::Size size = panel->getContentSize();
    rateButton = kb::MenuItemImage::createWithSpriteFrameNames("rate_btn.png", "rate_btn.png",
                                                               [this](kb::Ref* s) { rateBtnCallback(s); });
    closeButton = kb::MenuItemImage::createWithSpriteFrameNames("rate_close_btn.png", "rate_close_btn.png",
                                                                [this](kb::Ref* s) { closeBtnCallback(s); });
    // Side by side under the text, a clear gap between them.
    const float gap = 16;
    // With a panel 400 wide and buttons 120 wide, rate is centred at 200 + 60 + 8 = 268 and close
    // at 132, so their edges at 208 and 192 leave the gap of 16.
    const float y = size.height * 0.25f;
    if (rateButton)
        rateButton->setPosition(size.width * 0.5f + rateButton->getContentSize().width * 0.5f + gap * 0.5f, y);
    if (closeButton)
        closeButton->setPosition(size.width * 0.5f - closeButton->getContentSize().width * 0.5f - gap * 0.5f, y);
    kb::Menu* menu = kb::Menu::create(rateButton, closeButton);
    menu->setPosition(kb::Vec2::ZERO);
    panel->addChild(menu);
    return true;
}

void RatingDialog::showDialog(kb::Node*) {
    addShadowListener();
    if (shadowSprite) {
        shadowSprite->setOpacity(0);
        shadowSprite->runAction(kb::FadeIn::create(0.2f));
    }
    if (!panel) return;
    fitPanel();
    // Only the height is set here, as init has already centred the panel sideways.
    panel->setPositionY(getRestPosition(kb::Director::getInstance()->getVisibleSize()).y);
    panel->setOpacity(0);
    panel->runAction(kb::FadeIn::create(1.1f));
}

void RatingDialog::rateBtnCallback(kb::Ref*) {
    playButtonSound();
    openURL(getStoreUrl());
    // Stored on the press itself, so it says that the button was used, not that a rating was
    // given.
    kb::UserDefault::getInstance().setBoolForKey("donerating", true);
    closeDialog();
}

void RatingDialog::closeBtnCallback(kb::Ref*) {
    playButtonSound();
    closeDialog();
}

void RatingDialog::onExit() {
    BaseDialog::onExit();
    // Plain pointers to buttons the menu holds; the getters return null after this.
    rateButton = closeButton = nullptr;
}

}  // namespace kobrisk
