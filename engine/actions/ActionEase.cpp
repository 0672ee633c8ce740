/*
 * Replays an inner action with its progress bent by a curve. ActionEase does the timing through
 * its own ActionInterval clock and drives the inner action by update alone, never by step, so the
 * inner action's own elapsed time and done flag play no part. The curves in ease are pure
 * functions of progress, and the Ease factories below only bind one of them, with its rate or
 * period, to an ActionEase.
 */
#include "actions/ActionEase.h"

#include <cmath>

namespace kb {

// Takes the inner action's duration as it is now; a later change to the inner duration has no
// effect on the ease. A null inner action gives null.
ActionEase* ActionEase::create(ActionInterval* inner, Curve curve) {
    if (!inner) return nullptr;
    auto* e = new ActionEase();
    e->inner = inner;
    e->curve = std::move(curve);
    e->initWithDuration(inner->getDuration());
    e->autorelease();
    return e;
}

// Clones the inner action too, because an action holds a single target and two eases could not
// share it.
ActionEase* ActionEase::clone() const { return ActionEase::create(inner->clone(), curve); }

void ActionEase::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    inner->startWithTarget(node);
}

// The inner action is stopped as well, so that one with something to put back on removal, such as
// Blink, still does so. The target test skips an inner action that was never started or has
// already stopped.
void ActionEase::stop() {
    if (inner->getTarget()) inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end points are exact whatever the curve's rounding.
    float eased = t <= 0 ? 0.0f : t >= 1 ? 1.0f : curve(t);
    inner->update(eased);
}

namespace ease {

float sineIn(float t) { return -std::cos(t * kPi / 2) + 1; }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
// The power term is about 0.001 near t = 0, and the subtraction takes that off. At t = 1 it leaves
// 0.999, where ActionEase::update passes an exact 1 without asking the curve.
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f; }
float exponentialOut(float t) { return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1; }
// Both halves meet in the middle: t = 0.5 doubles to 1 and gives 0.5 * (-1 + 2) = 0.5.
float exponentialInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (t - 1)) + 2);
}
// Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35 - 1.70), about -0.09. The lowest point is
// about -0.1.
float backIn(float t) {
    const float overshoot = 1.70158f;
    return t * t * ((overshoot + 1) * t - overshoot);
}
float backOut(float t) {
    const float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}
// Each half is scaled by 0.5, which would halve the swing too; the larger overshoot keeps it at
// about 0.1 beyond either end.
float backInOut(float t) {
    const float overshoot = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) / 2;
    t -= 2;
    return (t * t * ((overshoot + 1) * t + overshoot)) / 2 + 1;
}
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(t * 2) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}
// The quarter-period shift s puts the sine at -1 when t reaches 1, so the curve arrives at 1
// without a jump. The period is a divisor and must not be 0.
float elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    float s = period / 4;
    // t now runs from -1 to 1, and both formulas give 0.5 at t = 0.
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

}  // namespace ease

// With rate 2, half the time gives a quarter of the way: 0.5 becomes 0.25.
ActionEase* EaseIn::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) { return std::pow(t, rate); });
}
ActionEase* EaseOut::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) { return std::pow(t, 1 / rate); });
}
ActionEase* EaseInOut::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) {
        t *= 2;
        if (t < 1) return 0.5f * std::pow(t, rate);
        return 1.0f - 0.5f * std::pow(2 - t, rate);
    });
}
ActionEase* EaseSineIn::create(ActionInterval* a) { return ActionEase::create(a, ease::sineIn); }
ActionEase* EaseSineOut::create(ActionInterval* a) { return ActionEase::create(a, ease::sineOut); }
ActionEase* EaseSineInOut::create(ActionInterval* a) { return ActionEase::create(a, ease::sineInOut); }
ActionEase* EaseExponentialIn::create(ActionInterval* a) { return ActionEase::create(a, ease::exponentialIn); }
ActionEase* EaseExponentialOut::create(ActionInterval* a) { return ActionEase::create(a, ease::exponentialOut); }
ActionEase* EaseExponentialInOut::create(ActionInterval* a) { return ActionEase::create(a, ease::exponentialInOut); }
ActionEase* EaseBackIn::create(ActionInterval* a) { return ActionEase::create(a, ease::backIn); }
ActionEase* EaseBackOut::create(ActionInterval* a) { return ActionEase::create(a, ease::backOut); }
ActionEase* EaseBackInOut::create(ActionInterval* a) { return ActionEase::create(a, ease::backInOut); }
ActionEase* EaseBounceIn::create(ActionInterval* a) { return ActionEase::create(a, ease::bounceIn); }
ActionEase* EaseBounceOut::create(ActionInterval* a) { return ActionEase::create(a, ease::bounceOut); }
ActionEase* EaseBounceInOut::create(ActionInterval* a) { return ActionEase::create(a, ease::bounceInOut); }
ActionEase* EaseElasticIn::create(ActionInterval* a, float period) {
    return ActionEase::create(a, [period](float t) { return ease::elasticIn(t, period); });
}
ActionEase* EaseElasticOut::create(ActionInterval* a, float period) {
    return ActionEase::create(a, [period](float t) { return ease::elasticOut(t, period); });
}
ActionEase* EaseElasticInOut::create(ActionInterval* a, float period) {
    return ActionEase::create(a, [period](float t) { return ease::elasticInOut(t, period); });
}

}  // namespace kb
