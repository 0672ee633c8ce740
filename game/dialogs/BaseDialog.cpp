/*
 * Runs a pop-up from building its dimming sprite to clearing its children. Opening fits the panel,
 * adds the touch listener and starts the moves; closing starts the fly-out, drops the listener
 * without waiting for it and calls back when the flight ends. Both directions use relative moves,
 * so a resize in between shifts the panel instead of restarting them. The shadow sprite and the
 * panel are plain pointers to children, cleared in onExit. Subclasses must set the panel before
 * showing; without one only the dimming appears.
 */
#include "dialogs/BaseDialog.h"

#include <algorithm>
#include <cmath>

#include "actions/Actions.h"
#include "core/Director.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/NotificationCenter.h"
#include "render/Sprite.h"

namespace kobrisk {

namespace {
kb::Size visibleSize() { return kb::Director::getInstance()->getVisibleSize(); }
}  // namespace

bool BaseDialog::init() {
    if (!kb::Layer::init()) return false;
    const kb::Size size = visibleSize();
    shadowSprite = kb::Sprite::create("shadow_tile.png", kb::Rect(0, 0, size.width, size.height));
    if (!shadowSprite) {
        // Without the image the dialog still has to take every touch.
        shadowSprite = kb::Sprite::create();
        shadowSprite->setContentSize(size);
    }
    shadowSprite->setAnchorPoint(kb::Vec2::ZERO);
    shadowSprite->setPosition(kb::Vec2::ZERO);
    addChild(shadowSprite);
    setPosition(kb::Director::getInstance()->getVisibleOrigin());
    return true;
}

BaseDialog::~BaseDialog() { removeShadowListener(); }

kb::Size BaseDialog::panelSize() const {
    if (!panel) return kb::Size::ZERO;
    return panel->getContentSize();
}

float BaseDialog::getFitScale(const kb::Size& visibleSize) const {
    const kb::Size p = panelSize();
    if (p.width <= 0 || p.height <= 0) return 1;
    // A 400 × 400 panel on a 480 × 320 screen gives min(468 / 400, 308 / 400) = 0.77. The clamp
    // stops small panels from being enlarged and keeps the scale positive when the margins eat up
    // the window.
    const float room = std::min((visibleSize.width - 2 * kScreenMargin) / p.width,
                                (visibleSize.height - 2 * kScreenMargin) / p.height);
    return std::clamp(room, 0.1f, 1.0f);
}

kb::Vec2 BaseDialog::getRestPosition(const kb::Size& visibleSize) const {
    return kb::Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
}

void BaseDialog::fitPanel() {
    if (!panel) return;
    const kb::Size size = visibleSize();
    panel->setScale(getFitScale(size));
    panel->setPositionX(getRestPosition(size).x);
}

void BaseDialog::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    kb::Layer::onVisibleSizeChanged(from, to);
    if (shadowSprite) {
        const kb::Size shadow = shadowSprite->getContentSize();
        if (shadow.width > 0 && shadow.height > 0) {
            // Divides by the unscaled content size, so repeated resizes do not multiply up: a
            // sprite 480 wide gets 1.5 at 720 and 1 again at 480.
            shadowSprite->setScaleX(to.width / shadow.width);
            shadowSprite->setScaleY(to.height / shadow.height);
        }
    }
    if (!panel) return;
    // The moves of the drop and the fly-out are relative: shifting the panel by the change of its
    // resting place keeps them ending in the right place.
    const kb::Vec2 before = getRestPosition(from);
    const kb::Vec2 after = getRestPosition(to);
    const float scale = panel->getScale();
    const float fitBefore = getFitScale(from);
    // A panel growing in (the tutorial picture) keeps growing; one at its fitted size refits.
    if (std::fabs(scale - fitBefore) < 1e-3f) panel->setScale(getFitScale(to));
    panel->setPosition(after.x, panel->getPositionY() + (after.y - before.y));
}

void BaseDialog::showDialog(kb::Node* host) {
    (void)host;
    fitPanel();
    openWithMoves(visibleSize().height * 0.5f, getRestPosition(visibleSize()).y);
}

void BaseDialog::showDialogWithAdBanner(kb::Node* host) {
    (void)host;
    fitPanel();
    const float h = visibleSize().height;
    const float b = panel ? panel->getBoundingBox().size.height : 0;
    // With a panel 200 high, k is 155: the centre rests at 145, which puts the bottom edge at 45.
    // The cast drops any fraction.
    const float k = static_cast<float>(static_cast<int>(b * 0.5f + 55));
    openWithMoves(h - k, k - 10);
}

void BaseDialog::openWithMoves(float firstDrop, float restY) {
    addShadowListener();
    if (shadowSprite) {
        shadowSprite->stopAllActions();
        shadowSprite->setOpacity(0);
        shadowSprite->runAction(kb::FadeIn::create(0.2f));
    }
    if (!panel) return;
    const float h = visibleSize().height;
    const float b = panel->getBoundingBox().size.height;
    // Starts with the bottom edge at the top of the screen. For h = 320, b = 200 and the values
    // from showDialog, the panel starts at 420, drops 160 to 260, then settles the remaining 100
    // to rest at 160.
    const float start = b * 0.5f + h;
    const float settleDrop = start - firstDrop - restY;
    // A move left over from an earlier opening or closing would add to the new ones and make the
    // panel miss its resting place.
    panel->stopAllActions();
    panel->setPositionY(start);
    panel->setOpacity(0);
    panel->runAction(kb::FadeIn::create(0.1f));
    panel->runAction(
        kb::Sequence::create(kb::MoveBy::create(0.15f, kb::Vec2(0, -firstDrop)),
                             kb::EaseElasticOut::create(kb::MoveBy::create(1.0f, kb::Vec2(0, -settleDrop))),
                             kb::CallFunc::create([this] { onDialogShowFinished(); })));
}

void BaseDialog::setDialogCallBack(std::function<void(DialogAction)> callback) { dialogCallBack = std::move(callback); }

void BaseDialog::setCloseCallBack(std::function<void()> callback) { closeCallBack = std::move(callback); }

void BaseDialog::closeDialog() {
    const float h = visibleSize().height;
    const float b = panel ? panel->getBoundingBox().size.height : 0;
    onBeingCloseDialog();
    if (shadowSprite) shadowSprite->runAction(kb::FadeOut::create(0.3f));
    // The callback usually removes this dialog: keep it alive until the callback has returned.
    kb::RefPtr<BaseDialog> self(this);
    auto finish = [self] {
        // Looked up when the flight ends, so a callback set meanwhile counts. Running a copy keeps
        // the function alive if it replaces the stored one.
        if (auto callback = self->closeCallBack) callback();
    };
    if (panel)
        panel->runAction(
            kb::Sequence::create(kb::MoveBy::create(0.3f, kb::Vec2(0, std::max(h, b))), kb::CallFunc::create(finish)));
    else finish();
    // Without a panel the callback has already run by now; the local self keeps this object valid
    // for the call.
    removeShadowListener();
}

void BaseDialog::closeDialog(std::function<void()> callback) {
    const float h = visibleSize().height;
    onBeingCloseDialog();
    if (shadowSprite) shadowSprite->runAction(kb::FadeOut::create(0.3f));
    kb::RefPtr<BaseDialog> self(this);
    auto finish = [self, callback = std::move(callback)] {
        if (callback) callback();
    };
    if (panel)
        panel->runAction(kb::Sequence::create(kb::MoveBy::create(0.3f, kb::Vec2(0, h)), kb::CallFunc::create(finish)));
    else finish();
    removeShadowListener();
}

void BaseDialog::dialogActionCallBack(DialogAction action) {
    if (!dialogCallBack) return;
    // The owner may remove (and so destroy) this dialog from inside its callback.
    kb::RefPtr<BaseDialog> self(this);
    // A copy, so the callback may call setDialogCallBack without destroying itself while it runs.
    auto callback = dialogCallBack;
    callback(action);
}

bool BaseDialog::onShadowTouchBegan(kb::Touch*, kb::Event*) { return true; }

void BaseDialog::addShadowListener() {
    // Keeps a second showDialog from registering another listener that removeShadowListener would
    // not know of.
    if (shadowListener || !shadowSprite) return;
    auto* listener = kb::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](kb::Touch* touch, kb::Event* event) { return onShadowTouchBegan(touch, event); };
    listener->onTouchMoved = [](kb::Touch*, kb::Event*) {};
    listener->onTouchEnded = [](kb::Touch*, kb::Event*) {};
    listener->onTouchCancelled = [](kb::Touch*, kb::Event*) {};
    // Priority follows the drawing order, so nodes drawn above the shadow, such as the panel's
    // buttons, are offered the touch first.
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, shadowSprite);
    shadowListener = listener;
    modal = true;
}

void BaseDialog::removeShadowListener() {
    modal = false;
    if (!shadowListener) return;
    kb::Director::getInstance()->getEventDispatcher()->removeEventListener(shadowListener.get());
    shadowListener = nullptr;
}

void BaseDialog::onEnter() { kb::Layer::onEnter(); }

void BaseDialog::onExit() {
    removeShadowListener();
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    kb::Layer::onExit();
    // The children go here, so both pointers must be cleared; a dialog that enters a scene again
    // needs its content built anew before it can be shown.
    removeAllChildrenWithCleanup(true);
    shadowSprite = nullptr;
    panel = nullptr;
}

}  // namespace kobrisk
