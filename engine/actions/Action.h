#pragma once
// The base of timed changes run on a node. An action is started on its target by the action
// manager, stepped once per frame with the frame's dt, and removed when done. Durations are in
// seconds: an action of d seconds started before a frame finishes on the frame where the summed
// dt reaches d (60 frames of 1/60 s for one second).

#include "core/Ref.h"

namespace kb {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// A fresh copy that can run on another node.
    virtual Action* clone() const = 0;
    /// The same change backwards, where that makes sense (null otherwise).
    virtual Action* reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target);
    /// Called when the action is removed, done or not.
    virtual void stop();
    virtual bool isDone() const { return true; }
    /// Advances by dt seconds.
    virtual void step(float dt) { (void)dt; }
    /// Applies progress t in 0..1.
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return target; }
    void setTarget(Node* node) { target = node; }
    Node* getOriginalTarget() const { return originalTarget; }
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }

protected:
    Action() = default;
    Node* target = nullptr;  // the action manager keeps the target alive while it runs
    Node* originalTarget = nullptr;
    int tag = INVALID_TAG;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration = 0;
};

/// Runs an inner action at a changed speed.
class Speed : public Action {
public:
    static Speed* create(Action* inner, float speed);
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return speed; }
    void setSpeed(float rate) { speed = rate; }

private:
    RefPtr<Action> inner;
    float speed = 1;
};

}  // namespace kb
