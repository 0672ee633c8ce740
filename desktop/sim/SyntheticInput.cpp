/*
 * Makes up touches and Back key presses and sends them through the director's event dispatcher.
 * Taps go down and up within one call, held buttons keep a flag between press and release, and a
 * swipe leaves its lift in the pending list. advanceFrame counts that list down and sends what is
 * due, so it has to run once per frame or the swiping finger stays down.
 */
#include "SyntheticInput.h"

#include "core/Director.h"
#include "dialogs/BaseDialog.h"
#include "events/EventDispatcher.h"
#include "scene/GameScene.h"
#include "ui/MenuItem.h"

namespace kobrisk {

namespace {

kb::EventDispatcher& dispatcher() { return *kb::Director::getInstance()->getEventDispatcher(); }

void down(int id, const kb::Vec2& p) { dispatcher().touchesBegan({{id, p}}); }
void up(int id, const kb::Vec2& p) { dispatcher().touchesEnded({{id, p}}); }

kb::Vec2 worldCentre(const kb::Node* node) {
    const kb::Size size = node->getContentSize();
    return node->convertToWorldSpace(kb::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Later children count as higher, so the last modal match is the top one.
BaseDialog* topDialog(GameScene* scene) {
    if (!scene) return nullptr;
    BaseDialog* top = nullptr;
    for (kb::Node* child : scene->getChildren())
        if (auto* dialog = dynamic_cast<BaseDialog*>(child); dialog && dialog->isModal()) top = dialog;
    return top;
}

}  // namespace

kb::Vec2 SyntheticInput::neutralPoint() {
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    return kb::Vec2(size.width * 0.5f, size.height * 0.7f);
}

void SyntheticInput::tapAt(const kb::Vec2& point, int id) {
    down(id, point);
    up(id, point);
}

void SyntheticInput::tap() { tapAt(neutralPoint(), kTapTouch); }

void SyntheticInput::stopPress(GameScene* scene) {
    // A repeated press is ignored, so one touch id cannot go down twice. Without a scene the flag
    // stays false, and the matching release then does nothing either.
    if (stopHeld || !scene) return;
    stopHeld = true;
    down(kStopTouch, scene->convertToWorldSpace(scene->getRunButtonPosition()));
}

void SyntheticInput::stopRelease(GameScene* scene) {
    if (!stopHeld) return;
    stopHeld = false;
    // The lift is sent even when the scene is gone, at a fixed point, so that the touch does not
    // stay down.
    const kb::Vec2 p = scene ? scene->convertToWorldSpace(scene->getRunButtonPosition()) : kb::Vec2(55.5f, 47.75f);
    up(kStopTouch, p);
}

void SyntheticInput::swipeDown(int frames) {
    // A swipe still under way ends now: one finger cannot go down twice.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->id == kSwipeTouch) {
            up(it->id, it->point);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    const kb::Vec2 start = neutralPoint();
    // With 4 frames the entry below starts at 5. A swipe at frame 120 drops to 4 in that frame's
    // advanceFrame and reaches 0 at frame 124. With 0 frames it starts at 1 and lifts before the
    // very next step.
    down(kSwipeTouch, start);
    // advanceFrame runs once in this frame too: the finger lifts `frames` frames after it went down.
    pending.push_back({frames + 1, kSwipeTouch, start - kb::Vec2(0, 80)});
}

void SyntheticInput::throwKunai(GameScene* scene) {
    if (!scene) return;
    tapAt(scene->convertToWorldSpace(scene->getShootButtonPosition()), kThrowTouch);
}

void SyntheticInput::throwPress(GameScene* scene) {
    if (throwHeld || !scene) return;
    throwHeld = true;
    down(kThrowTouch, scene->convertToWorldSpace(scene->getShootButtonPosition()));
}

void SyntheticInput::throwRelease(GameScene* scene) {
    if (!throwHeld) return;
    throwHeld = false;
    // As in stopRelease, a missing scene still gets the lift, here at the neutral point.
    const kb::Vec2 p = scene ? scene->convertToWorldSpace(scene->getShootButtonPosition()) : neutralPoint();
    up(kThrowTouch, p);
}

void SyntheticInput::back() {
    dispatcher().keyPressed(kb::EventKeyboard::KeyCode::KEY_BACK);
    dispatcher().keyReleased(kb::EventKeyboard::KeyCode::KEY_BACK);
}

bool SyntheticInput::pause(GameScene* scene) {
    if (!scene || !scene->getPauseButton()) return false;
    tapAt(worldCentre(scene->getPauseButton()), kButtonTouch);
    return true;
}

bool SyntheticInput::pressDialogButton(GameScene* scene, DialogAction action) {
    if (!scene) return false;
    // The rating dialog may sit over the level-complete dialog: ask every open one, top first.
    std::vector<BaseDialog*> open;
    for (kb::Node* child : scene->getChildren())
        if (auto* dialog = dynamic_cast<BaseDialog*>(child); dialog && dialog->isModal()) open.push_back(dialog);
    // Returns after the first tap: one action presses one button, and the tap may close a dialog
    // that open still points to.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (kb::MenuItem* button = (*it)->getButtonForAction(action)) {
            tapAt(worldCentre(button), kButtonTouch);
            return true;
        }
    return false;
}

void SyntheticInput::advanceFrame() {
    // The lifts are sent after the loop, because a touch handler that starts a new swipe would
    // change pending while it is being walked.
    std::vector<Pending> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& p : due) up(p.id, p.point);
}

const char* openDialogName(GameScene* scene) {
    BaseDialog* dialog = topDialog(scene);
    return dialog ? dialog->getDialogName() : nullptr;
}

}  // namespace kobrisk
