/*
 * Bends the timing of another action: ActionEase keeps the clock, puts its progress through a
 * Curve and hands the result to the inner action's update. The functions in ease hold no state and
 * can be called on their own, while the Ease structs are only named factories that return a plain
 * ActionEase. Back and elastic curves leave the range 0..1 on the way, so an inner action must
 * cope with progress below 0 or above 1.
 */
#pragma once
// Easing: runs an inner interval action along a curve of its progress. Every curve maps 0 to 0
// and 1 to 1.

#include <functional>

#include "actions/ActionInterval.h"

namespace kb {

class ActionEase : public ActionInterval {
public:
    using Curve = std::function<float(float)>;
    // The curve must be callable: it is asked for every t strictly between 0 and 1, though not for
    // the end points.
    static ActionEase* create(ActionInterval* inner, Curve curve);
    ActionEase* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner.get(); }

private:
    // Held for the life of the ease; it should not be run on its own at the same time, since both
    // would set its target.
    RefPtr<ActionInterval> inner;
    Curve curve;
};

namespace ease {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);
// The period is the length of one swing as a share of the progress; smaller values swing more
// often.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace ease

// The usual eases under their usual names: EaseIn::create(action, rate) and so on.
struct EaseIn {
    static ActionEase* create(ActionInterval* a, float rate);
};
struct EaseOut {
    static ActionEase* create(ActionInterval* a, float rate);
};
struct EaseInOut {
    static ActionEase* create(ActionInterval* a, float rate);
};
struct EaseSineIn {
    static ActionEase* create(ActionInterval* a);
};
struct EaseSineOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseSineInOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseExponentialIn {
    static ActionEase* create(ActionInterval* a);
};
struct EaseExponentialOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseExponentialInOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBackIn {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBackOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBackInOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBounceIn {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBounceOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseBounceInOut {
    static ActionEase* create(ActionInterval* a);
};
struct EaseElasticIn {
    static ActionEase* create(ActionInterval* a, float period = 0.3f);
};
struct EaseElasticOut {
    static ActionEase* create(ActionInterval* a, float period = 0.3f);
};
struct EaseElasticInOut {
    static ActionEase* create(ActionInterval* a, float period = 0.3f);
};

}  // namespace kb
