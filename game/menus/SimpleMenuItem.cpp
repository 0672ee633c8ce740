/*
 * Gives a menu button its press animation and an optional idle pulse. Both drive the scale, so
 * they take turns: selected() halts the pulse and runs the squash, whose last step calls
 * selectedDone() to start the pulse again. The bouncing flag records that the pulse is wanted,
 * even while it is paused or the item is off the screen.
 */
#include "menus/SimpleMenuItem.h"

#include <cmath>
#include <numbers>

#include "actions/Actions.h"

namespace kobrisk {

SimpleMenuItem* SimpleMenuItem::create(const char* normalFrame, const char* selectedFrame,
                                       const kb::ccMenuCallback& callback) {
    auto* item = new (std::nothrow) SimpleMenuItem();
    if (item && item->selfInit(normalFrame, selectedFrame, callback)) {
        item->autorelease();
        return item;
    }
    // A failed item was never autoreleased, so it is deleted here.
    delete item;
    return nullptr;
}

bool SimpleMenuItem::selfInit(const char* normalFrame, const char* selectedFrame, const kb::ccMenuCallback& callback) {
    bouncing = false;
    bounceTime = 0;
    return BasicMenuItem::selfInit(normalFrame, selectedFrame, callback);
}

void SimpleMenuItem::selected() {
    BasicMenuItem::selected();
    if (!selectedAction) selectedAction = createSelectedAction();
    // Stops every action on the item, not just the squash. A squash cut short never reaches
    // selectedDone(), but the new copy will.
    stopAllActions();
    if (bouncing) unscheduleUpdate();
    // A fresh copy each press: a second press restarts the squash from the current scale.
    if (selectedAction) runAction(static_cast<kb::Action*>(selectedAction->clone()));
}

void SimpleMenuItem::unselected() { BasicMenuItem::unselected(); }

kb::FiniteTimeAction* SimpleMenuItem::createSelectedAction() {
    // 1/30 + 1/30 + 0.1 + 1/30 = 0.2 s in all.
    constexpr float kFrame = 1.0f / 30.0f;
    return kb::Sequence::create(kb::EaseBounceIn::create(kb::ScaleTo::create(kFrame, 0.85f, 1.0f)),
                                kb::EaseBounceInOut::create(kb::ScaleTo::create(kFrame, 1.0f, 0.8f)),
                                kb::EaseElasticOut::create(kb::ScaleTo::create(0.1f, 1.1f)),
                                kb::EaseInOut::create(kb::ScaleTo::create(kFrame, 1.0f), 1.0f),
                                kb::CallFunc::create([this] { selectedDone(); }));
}

kb::FiniteTimeAction* SimpleMenuItem::createUnselectedAction() { return kb::ScaleTo::create(0.1f, 1.0f, 1.0f); }

void SimpleMenuItem::selectedDone() {
    // The finger may still be down after 0.2 s; update() then does nothing until the item is
    // released.
    if (bouncing) scheduleUpdate();
}

void SimpleMenuItem::setBouncing(bool value) {
    bouncing = value;
    if (!isRunning()) return;
    // While pressed, the restart is left to selectedDone(); off the screen, it is left to
    // onEnter().
    if (bouncing && !isSelected()) scheduleUpdate();
    else if (!bouncing) unscheduleUpdate();
}

void SimpleMenuItem::onEnter() {
    BasicMenuItem::onEnter();
    bounceTime = 0;
    if (bouncing) scheduleUpdate();
}

void SimpleMenuItem::onExit() {
    unscheduleUpdate();
    BasicMenuItem::onExit();
}

void SimpleMenuItem::update(float dt) {
    if (!bouncing || isSelected()) return;
    bounceTime += dt / 6;
    // The sine is mapped from -1..1 to 0..1, so the scale starts at 1.025. One pulse takes about
    // 3.8 seconds.
    float s = 1 + 0.05f * (std::sin(10 * bounceTime) + 1) / 2;
    setScale(s, s);
    // By then the sine has made 50 whole turns, so going back to zero causes no visible jump.
    if (bounceTime > 10 * std::numbers::pi_v<float>) bounceTime = 0;
}

}  // namespace kobrisk
