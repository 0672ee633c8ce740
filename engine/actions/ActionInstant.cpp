/*
 * Carries out changes that need a single step. ActionInstant ignores dt and calls update once per
 * step, and the subclasses put their effect there. The duration stays 0, so a Sequence passes all
 * of its remaining time on to the part that follows.
 */
#include "actions/ActionInstant.h"

#include "core/Node.h"

namespace kb {

namespace {
template <typename T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

// Clearing done lets the same object run again, as Repeat does with its inner action.
void ActionInstant::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    done = false;
}

// done is set before update because the update may run a callback that destroys this action;
// nothing here may touch a member afterwards.
void ActionInstant::step(float) {
    done = true;
    update(1.0f);
}

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return Show::create(); }
void Show::update(float) {
    if (target) target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return Hide::create(); }
void Hide::update(float) {
    if (target) target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
void ToggleVisibility::update(float) {
    if (target) target->setVisible(!target->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position = position;
    return autoreleased(a);
}
Place* Place::clone() const { return Place::create(position); }
void Place::update(float) {
    if (target) target->setPosition(position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup = cleanup;
    return autoreleased(a);
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup); }
// The removal can stop the sequence this action is part of, which is why Sequence::step keeps
// itself alive and tests its target.
void RemoveSelf::update(float) {
    if (target) target->removeFromParentAndCleanup(cleanup);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn = std::move(fn);
    return autoreleased(a);
}
// The function object is copied, so captured pointers and references are shared with the clone.
CallFunc* CallFunc::clone() const { return CallFunc::create(fn); }
void CallFunc::update(float) {
    if (!fn) return;
    auto call = fn;  // the call may destroy this action
    call();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn = std::move(fn);
    return autoreleased(a);
}
CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn); }
void CallFuncN::update(float) {
    // Without a target there is no node to pass, so the call is skipped; CallFunc runs its
    // function even then.
    if (!fn || !target) return;
    auto call = fn;
    call(target);
}

}  // namespace kb
