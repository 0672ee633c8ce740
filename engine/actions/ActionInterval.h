/*
 * Splits timed actions into two groups under ActionInterval, which holds the elapsed time and the
 * done flag. Movement, scale, rotation, fades, tint, blink and delay do their work in update,
 * while Sequence, Spawn, Repeat and RepeatForever replace step and isDone and hold their inner
 * actions by RefPtr. Instances come from the static create functions. An action gets its node
 * through startWithTarget before it is stepped, and clone gives another instance of the same kind.
 */
#pragma once
// Actions that take time: movement, scale, rotation, fades, delays, and their combinations.

#include <array>
#include <vector>

#include "actions/Action.h"
#include "core/Math.h"

namespace kb {

// ActionManager calls startWithTarget once when the action is added, then step each frame, and
// asks isDone after each step. A true answer makes it drop the action.
class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override = 0;
    // Null means the action cannot be reversed. That is the answer for each class that does not
    // override this, such as ScaleTo, Spawn and Repeat, so test the result before using it.
    ActionInterval* reverse() const override { return nullptr; }
    /// Seconds run so far.
    float getElapsed() const { return static_cast<float>(elapsed); }

protected:
    bool initWithDuration(float duration);
    // A double, because many small frame times are added up in a long action and a float would
    // lose more to rounding. getElapsed narrows it only on the way out.
    double elapsed = 0;
    bool done = false;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta, start, previous;
};

// Overrides startWithTarget but not update, so MoveBy's update drives this move too, from what the
// start leaves in the inherited fields.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    // Has to be overridden again: without it a MoveTo would hand out the reverse it inherits from
    // MoveBy.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX = 1, startY = 1, endX = 1, endY = 1, deltaX = 0, deltaY = 0;
};

// Shares ScaleTo's update and differs in startWithTarget, so a change to the meaning of the
// protected start, end and delta fields affects both classes.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval {
public:
    /// Turns to the angle the short way round (degrees, clockwise).
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end = 0, start = 0, delta = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta = 0, start = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Opacities from 0 to 255. Their difference is computed as an int, so 0 - 255 gives -255;
    // stored back in a uint8_t it would wrap to 1.
    uint8_t to = 255, from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // The return type is FadeTo because an overriding return type must be a complete class, and
    // FadeOut is declared only further down.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to, from;
};

/// Toggles visibility `times` times over the duration, then restores the original visibility.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // ActionManager ends an action through stop both when it is done and when it is removed
    // halfway, so this also covers a blink that is cut short.
    void stop() override;

private:
    int times = 1;
    bool originalVisible = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    // Waiting changes nothing on the node; the time is counted by the inherited step and isDone
    // alone.
    void update(float) override {}
};

/// Runs actions one after another.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return create(actions.data(), actions.size());
    }
    // Takes typed pointers to FiniteTimeAction or classes derived from it: create(move, delay)
    // becomes a list with a count of 2. A bare nullptr does not match A*, so a null argument needs
    // a pointer type.
    template <typename... A> static Sequence* create(A*... actions) {
        const std::array<FiniteTimeAction*, sizeof...(A)> list{actions...};
        // The list lives on the stack and ends with this call, so the called overload must not
        // keep its address.
        return create(list.data(), list.size());
    }
    /// The `count` actions at `actions` (nulls skipped).
    static Sequence* create(FiniteTimeAction* const* actions, size_t count);
    ~Sequence() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions;
    size_t current = 0;
    bool started = false;
};

/// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A> static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions;
    std::vector<bool> finished;
};

/// Runs an action `times` times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

private:
    RefPtr<FiniteTimeAction> inner;
    unsigned times = 1, completed = 0;
};

/// Runs an action again and again until stopped.
class RepeatForever : public ActionInterval {
public:
    // Accepts only an ActionInterval, which is narrower than the FiniteTimeAction that Repeat
    // takes.
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // ActionManager therefore never drops this action by itself; it runs until it is removed.
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> inner;
};

}  // namespace kb
