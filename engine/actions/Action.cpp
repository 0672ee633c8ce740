/*
 * Keeps an action's target bookkeeping and wraps an action so that its time runs faster or slower.
 */
#include "actions/Action.h"

#include "core/Node.h"

namespace kb {

void Action::startWithTarget(Node* node) {
    originalTarget = node;
    target = node;
}

// originalTarget stays set after the stop.
void Action::stop() { target = nullptr; }

Speed* Speed::create(Action* inner, float speed) {
    if (!inner) return nullptr;
    auto* s = new (std::nothrow) Speed();
    if (!s) return nullptr;
    s->inner = inner;
    s->speed = speed;
    s->autorelease();
    return s;
}

Speed* Speed::clone() const { return Speed::create(inner->clone(), speed); }

void Speed::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    inner->startWithTarget(node);
}

void Speed::stop() {
    inner->stop();
    Action::stop();
}

// At speed 2 a frame of 0.1 s moves the inner action on by 0.2 s.
void Speed::step(float dt) { inner->step(dt * speed); }
bool Speed::isDone() const { return inner->isDone(); }

}  // namespace kb
