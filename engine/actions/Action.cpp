/*
 * Keeps the target pointers that running actions work on, and lets Speed forward start, step and
 * stop to one inner action with the frame time scaled on the way.
 */
#include "actions/Action.h"

#include "core/Node.h"

namespace kb {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

// Only the current target is cleared; the original one stays readable.
void Action::stop() { _target = nullptr; }

Speed* Speed::create(Action* inner, float speed) {
    if (!inner) return nullptr;
    auto* s = new (std::nothrow) Speed();
    if (!s) return nullptr;
    s->_inner = inner;
    s->_speed = speed;
    s->autorelease();
    return s;
}

Speed* Speed::clone() const { return Speed::create(_inner->clone(), _speed); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

// At speed 2 a frame of 1/60 s advances the inner action by 1/30 s.
void Speed::step(float dt) { _inner->step(dt * _speed); }
bool Speed::isDone() const { return _inner->isDone(); }

}  // namespace kb
