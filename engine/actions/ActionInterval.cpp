#include "actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "core/Node.h"
#include "core/VectorStash.h"

namespace kb {

namespace {
// Summed frame steps drift; an action within this margin of its duration is finished, so that a
// one-second action ends on the 60th frame of 1/60 s, not the 61st.
constexpr double kTimeEpsilon = 1e-5;

template <typename T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

// ActionInterval -----------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    _duration = std::max(duration, 0.0f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _done = false;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::step(float dt) {
    _elapsed += dt;
    if (_duration <= 0 || _elapsed + kTimeEpsilon >= _duration) {
        _done = true;
        update(1.0f);
        return;
    }
    update(static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0)));
}

// MoveBy / MoveTo -----------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->_delta = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Moves add up: another action (or the game) moving the node meanwhile keeps its share.
    Vec2 current = _target->getPosition();
    Vec2 diff = current - _previous;
    _start += diff;
    Vec2 next = _start + _delta * t;
    _target->setPosition(next);
    _previous = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->_end = position;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(_duration, _end); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _end - target->getPosition();
}

// ScaleTo / ScaleBy ---------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->_endX = scaleX;
    a->_endY = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->_endX = scaleX;
    a->_endY = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(_duration, _endX, _endY); }
ScaleBy* ScaleBy::reverse() const { return ScaleBy::create(_duration, 1 / _endX, 1 / _endY); }

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
}

// RotateTo / RotateBy -------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->_end = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(_duration, _end); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = std::fmod(target->getRotation(), 360.0f);
    _delta = _end - _start;
    if (_delta > 180) _delta -= 360;
    if (_delta < -180) _delta += 360;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(t >= 1.0f ? _start + _delta : _start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->_delta = degrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(_duration, _delta); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(_duration, -_delta); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

// Fades and tint ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->_to = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return FadeTo::create(_duration, _to); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    float v = _from + (static_cast<float>(_to) - _from) * t;
    _target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->_to = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return FadeIn::create(_duration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->_to = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return FadeOut::create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->_to = color;
    return autoreleased(a);
}

TintTo* TintTo::clone() const { return TintTo::create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    a->_times = std::max(times, 1);
    return autoreleased(a);
}

Blink* Blink::clone() const { return Blink::create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setVisible(_originalVisible);
        return;
    }
    float slice = 1.0f / _times;
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2 ? true : false);
}

void Blink::stop() {
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }
DelayTime* DelayTime::reverse() const { return DelayTime::create(_duration); }

// Sequence ------------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* const* actions, size_t count) {
    auto* s = new Sequence();
    // The list takes the storage of a sequence gone before: sequences are made per event in play.
    s->_actions = VectorStash<RefPtr<FiniteTimeAction>>::take(0);
    s->_actions.reserve(count);
    float total = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) continue;
        s->_actions.emplace_back(a);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() {
    _actions.clear();
    VectorStash<RefPtr<FiniteTimeAction>>::give(std::move(_actions));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : _actions) copies.push_back(a->clone());
    return Sequence::create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _started = false;
}

void Sequence::stop() {
    if (_current < _actions.size() && _started && _actions[_current]->getTarget()) _actions[_current]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const { return _done; }

void Sequence::step(float dt) {
    // Each part gets the frame's time; what a finished part leaves over goes to the next one, so
    // parts end on the frames their summed durations say. Instant parts run at once.
    RefPtr<Sequence> keep(this);  // a part may stop the whole sequence (removing its node)
    double remaining = dt;
    while (_current < _actions.size() && _target) {
        FiniteTimeAction* part = _actions[_current].get();
        if (!_started) {
            part->startWithTarget(_target);
            _started = true;
            _elapsed = 0;
        }
        part->step(static_cast<float>(remaining));
        _elapsed += remaining;
        if (!part->isDone()) return;
        double overflow = _elapsed - part->getDuration();
        if (part->getTarget()) part->stop();
        ++_current;
        _started = false;
        remaining = std::max(0.0, overflow);
    }
    if (_current >= _actions.size()) _done = true;
}

// Spawn ---------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        s->_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : _actions) copies.push_back(a->clone());
    return Spawn::create(copies);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (auto& a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i] && _actions[i]->getTarget()) _actions[i]->stop();
    ActionInterval::stop();
}

bool Spawn::isDone() const { return _done; }

void Spawn::step(float dt) {
    RefPtr<Spawn> keep(this);
    bool all = true;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        _actions[i]->step(dt);
        if (_actions[i]->isDone()) {
            _finished[i] = true;
            if (_actions[i]->getTarget()) _actions[i]->stop();
        } else {
            all = false;
        }
    }
    _done = all;
}

// Repeat / RepeatForever ----------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->_inner = action;
    r->_times = times;
    r->initWithDuration(action->getDuration() * times);
    return autoreleased(r);
}

Repeat* Repeat::clone() const { return Repeat::create(_inner->clone(), _times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const { return _completed >= _times; }

void Repeat::step(float dt) {
    RefPtr<Repeat> keep(this);
    double remaining = dt;
    while (_completed < _times && _target) {
        _inner->step(static_cast<float>(remaining));
        _elapsed += remaining;
        if (!_inner->isDone()) return;
        ++_completed;
        double overflow = _elapsed - static_cast<double>(_inner->getDuration()) * _completed;
        if (_completed >= _times) {
            if (_inner->getTarget()) _inner->stop();
            return;
        }
        _inner->startWithTarget(_target);
        remaining = std::max(0.0, overflow);
        if (remaining <= 0 && _inner->getDuration() > 0) return;
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->_inner = action;
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    _inner->step(dt);
    int guard = 0;  // a zero-length inner action finishes every step; run it once per frame
    while (_inner->isDone() && _target && guard++ == 0) {
        double overflow = _inner->getElapsed() - _inner->getDuration();
        _inner->startWithTarget(_target);
        if (overflow > 0 && _inner->getDuration() > 0) _inner->step(static_cast<float>(overflow));
    }
}

}  // namespace kb
