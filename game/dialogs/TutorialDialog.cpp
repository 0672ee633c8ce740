/*
 * Shows one numbered picture over the shadow, grows it from a tenth of its size, and closes it by
 * touch or when a countdown ends. Both ways meet in buttonCloseClickHandler, where the closing
 * flag lets only the first one through.
 */
#include "dialogs/TutorialDialog.h"

#include "actions/Actions.h"
#include "core/Director.h"
#include "core/Log.h"
#include "render/Sprite.h"

namespace kobrisk {

TutorialDialog* TutorialDialog::create(int id) {
    auto* dialog = new (std::nothrow) TutorialDialog();
    // The dialog joins the autorelease pool only after selfInit succeeds, so on failure the delete
    // below is its only release; deleting null does nothing.
    if (dialog && dialog->selfInit(id)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool TutorialDialog::selfInit(int id) {
    tutorialId = id;
    if (!BaseDialog::init()) return false;
    kb::Sprite* picture = kb::Sprite::create(kb::formatString("tut/tut%d.png", id));
    if (!picture) return false;
    panel = picture;
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    panel->setPosition(size.width * 0.5f, size.height * 0.5f);
    panel->setScale(0.1f);
    addChild(panel);
    closeCountdown = 5.0f;
    return true;
}

void TutorialDialog::showDialog(kb::Node*) {
    addShadowListener();
    if (shadowSprite) {
        shadowSprite->setOpacity(0);
        shadowSprite->runAction(kb::FadeIn::create(0.2f));
    }
    if (panel) panel->runAction(kb::ScaleTo::create(0.2f, getFitScale(kb::Director::getInstance()->getVisibleSize())));
    // The countdown runs from here, so time between create and showDialog is not counted, while
    // the 0.2 s of growth is.
    scheduleUpdate();
}

void TutorialDialog::update(float dt) {
    // Time is subtracted per frame, so the close comes on the first frame that takes the sum of dt
    // past 5 s.
    closeCountdown -= dt;
    if (closeCountdown < 0) {
        unscheduleUpdate();
        buttonCloseClickHandler(nullptr);
    }
}

bool TutorialDialog::onShadowTouchBegan(kb::Touch*, kb::Event*) {
    buttonCloseClickHandler(nullptr);
    return true;
}

void TutorialDialog::buttonCloseClickHandler(kb::Ref*) {
    // A touch during the fly-out, or the countdown running out after a touch, must not close twice.
    if (closing) return;
    closing = true;
    unscheduleUpdate();
    closeDialog();
}

}  // namespace kobrisk
