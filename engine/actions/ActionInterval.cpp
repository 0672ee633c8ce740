/*
 * Runs changes that last a number of seconds. ActionInterval sums the frames' dt into progress
 * from 0 to 1 and passes it to update, where the simple actions set the node's state from values
 * taken in startWithTarget; starting must therefore come before stepping. The composites
 * (Sequence, Spawn, Repeat, RepeatForever) override step instead and take their parts through
 * start, step, isDone and stop. Since a part can run game code that removes the node, each
 * composite holds a reference to itself while it steps.
 */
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

bool ActionInterval::initWithDuration(float seconds) {
    // A negative duration becomes 0, and such an action finishes on its first step.
    duration = std::max(seconds, 0.0f);
    return true;
}

// Resets the clock, so one object can be run again and again by the repeating actions.
void ActionInterval::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    elapsed = 0;
    done = false;
}

bool ActionInterval::isDone() const { return done; }

// The last update always gets exactly 1, so the end state does not depend on how the frames fell.
// elapsed is left uncapped: RepeatForever reads the excess from it. With a duration of 0.25 s and
// frames of 0.1 s the updates get 0.4, 0.8 and 1, and elapsed ends at 0.3.
void ActionInterval::step(float dt) {
    elapsed += dt;
    if (duration <= 0 || elapsed + kTimeEpsilon >= duration) {
        done = true;
        update(1.0f);
        return;
    }
    update(static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0)));
}

// MoveBy / MoveTo -----------------------------------------------------------------------------

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(seconds);
    a->delta = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration, delta); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration, -delta); }

void MoveBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // previous is the position this action last set; update compares the node with it to find
    // movement made by others.
    start = previous = node->getPosition();
}

void MoveBy::update(float t) {
    if (!target) return;
    // Moves add up: another action (or the game) moving the node meanwhile keeps its share.
    Vec2 current = target->getPosition();
    Vec2 diff = current - previous;
    // Say a move of 100 from 0 has set 50 and something else then shifts the node to 60. The
    // difference of 10 goes into start, so at t = 0.6 the node is put at 10 + 60 = 70.
    start += diff;
    Vec2 next = start + delta * t;
    target->setPosition(next);
    previous = next;
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(seconds);
    a->end = position;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration, end); }

// The distance is measured at the start, not at creation, so the same action works from wherever
// the node stands. Movement added by others shifts the end point as well, because update works by
// offsets.
void MoveTo::startWithTarget(Node* node) {
    MoveBy::startWithTarget(node);
    delta = end - node->getPosition();
}

// ScaleTo / ScaleBy ---------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(seconds);
    a->endX = scaleX;
    a->endY = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration, endX, endY); }

// Takes the scale the node has now; a change made by others while this runs is overwritten by the
// next update.
void ScaleTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    startX = node->getScaleX();
    startY = node->getScaleY();
    deltaX = endX - startX;
    deltaY = endY - startY;
}

void ScaleTo::update(float t) {
    if (target) target->setScale(startX + deltaX * t, startY + deltaY * t);
}

ScaleBy* ScaleBy::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(seconds);
    a->endX = scaleX;
    a->endY = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration, endX, endY); }
// The inverse factor undoes the scaling: 4 becomes 0.25. Neither factor may be 0.
ScaleBy* ScaleBy::reverse() const { return ScaleBy::create(duration, 1 / endX, 1 / endY); }

// endX and endY are factors here, not final scales. A node at scale 2 with factor 1.5 gets a delta
// of 2 * 1.5 - 2 = 1 and ends at 3.
void ScaleBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    startX = node->getScaleX();
    startY = node->getScaleY();
    deltaX = startX * endX - startX;
    deltaY = startY * endY - startY;
}

// RotateTo / RotateBy -------------------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(seconds);
    a->end = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration, end); }

// Picks the shorter way round. From 350 to 10 degrees the raw delta is -340, which becomes 20, so
// the node turns forward and ends at 370 rather than 10. The fmod first drops full turns: 450
// counts as 90.
void RotateTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    start = std::fmod(node->getRotation(), 360.0f);
    delta = end - start;
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
}

void RotateTo::update(float t) {
    if (target) target->setRotation(t >= 1.0f ? start + delta : start + delta * t);
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(seconds);
    a->delta = degrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration, delta); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration, -delta); }

// No wrapping here, so a delta of 720 makes two full turns.
void RotateBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    start = node->getRotation();
}

void RotateBy::update(float t) {
    if (target) target->setRotation(start + delta * t);
}

// Fades and tint ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(seconds);
    a->to = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration, to); }

void FadeTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    from = node->getOpacity();
}

// The clamp is needed because an ease such as backOut passes t above 1, and the value would
// otherwise not fit in a byte. From 255 to 0 at t = 0.5 gives 127.5, rounded to 128.
void FadeTo::update(float t) {
    if (!target) return;
    float v = from + (static_cast<float>(to) - from) * t;
    target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float seconds) {
    auto* a = new FadeIn();
    a->initWithDuration(seconds);
    a->to = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return FadeIn::create(duration); }
// Fades all the way to 0, not back to the opacity the node had before fading in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration); }

FadeOut* FadeOut::create(float seconds) {
    auto* a = new FadeOut();
    a->initWithDuration(seconds);
    a->to = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return FadeOut::create(duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration); }

TintTo* TintTo::create(float seconds, const Color3B& color) {
    auto* a = new TintTo();
    a->initWithDuration(seconds);
    a->to = color;
    return autoreleased(a);
}

TintTo* TintTo::clone() const { return TintTo::create(duration, to); }

void TintTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    from = node->getColor();
}

void TintTo::update(float t) {
    if (!target) return;
    // The difference is computed as int, so a falling channel works: from 200 to 100 at t = 0.25
    // gives 175.
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    target->setColor(Color3B(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)));
}

Blink* Blink::create(float seconds, int times) {
    auto* a = new Blink();
    a->initWithDuration(seconds);
    // At least one blink, since update divides by times.
    a->times = std::max(times, 1);
    return autoreleased(a);
}

Blink* Blink::clone() const { return Blink::create(duration, times); }

void Blink::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    originalVisible = node->isVisible();
}

// Each blink is one slice of the progress, hidden in its first half and visible in its second.
// With times = 2 the slice is 0.5: hidden up to 0.25, visible up to 0.5, then the same again.
void Blink::update(float t) {
    if (!target) return;
    if (t >= 1.0f) {
        target->setVisible(originalVisible);
        return;
    }
    float slice = 1.0f / times;
    float m = std::fmod(t, slice);
    target->setVisible(m > slice / 2 ? true : false);
}

// Removal in the middle of a blink must not leave the node hidden, so the visibility from the
// start is put back. This has to happen before the base class clears target.
void Blink::stop() {
    if (target) target->setVisible(originalVisible);
    ActionInterval::stop();
}

// Changes nothing on the node; it only takes up time, for example between two parts of a Sequence.
DelayTime* DelayTime::create(float seconds) {
    auto* a = new DelayTime();
    a->initWithDuration(seconds);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return DelayTime::create(duration); }
DelayTime* DelayTime::reverse() const { return DelayTime::create(duration); }

// Sequence ------------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* const* actions, size_t count) {
    auto* s = new Sequence();
    // The list takes the storage of a sequence gone before: sequences are made per event in play.
    s->actions = VectorStash<RefPtr<FiniteTimeAction>>::take(0);
    s->actions.reserve(count);
    float total = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) continue;
        s->actions.emplace_back(a);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

// The parts are released before the storage is handed on, so the stash gets an empty list.
Sequence::~Sequence() {
    actions.clear();
    VectorStash<RefPtr<FiniteTimeAction>>::give(std::move(actions));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions) copies.push_back(a->clone());
    return Sequence::create(copies);
}

// Reverses each part and their order. One part without a reverse, such as a CallFunc, makes the
// whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

void Sequence::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    current = 0;
    started = false;
}

// Only the current part can be running: earlier ones were stopped when they finished and later
// ones have not been started.
void Sequence::stop() {
    if (current < actions.size() && started && actions[current]->getTarget()) actions[current]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const { return done; }

void Sequence::step(float dt) {
    // Each part gets the frame's time; what a finished part leaves over goes to the next one, so
    // parts end on the frames their summed durations say. Instant parts run at once.
    RefPtr<Sequence> keep(this);  // a part may stop the whole sequence (removing its node)
    double remaining = dt;
    while (current < actions.size() && target) {
        FiniteTimeAction* part = actions[current].get();
        if (!started) {
            part->startWithTarget(target);
            started = true;
            // In a sequence elapsed counts from the start of the current part, not of the whole.
            elapsed = 0;
        }
        part->step(static_cast<float>(remaining));
        elapsed += remaining;
        if (!part->isDone()) return;
        // With parts of 0.25 s and 0.5 s and frames of 0.1 s, the first part ends in the third
        // frame with elapsed at 0.3, and the second one starts in that same frame with the 0.05
        // left over. An instant part has duration 0 and uses up nothing.
        double overflow = elapsed - part->getDuration();
        // If the part's own work stopped this sequence, stop() has already stopped the part and
        // its target is null; the test prevents a second stop, and the loop then ends on the null
        // target.
        if (part->getTarget()) part->stop();
        ++current;
        started = false;
        // A part may finish slightly early within kTimeEpsilon, which makes the overflow negative.
        remaining = std::max(0.0, overflow);
    }
    // An empty sequence is done on its first step; one stopped before its last part stays not
    // done.
    if (current >= actions.size()) done = true;
}

// Spawn ---------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        s->actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions) copies.push_back(a->clone());
    return Spawn::create(copies);
}

void Spawn::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // Gives each part its flag; step and stop index this list, so they rely on the start having
    // run.
    finished.assign(actions.size(), false);
    for (auto& a : actions) a->startWithTarget(node);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions.size(); ++i)
        if (!finished[i] && actions[i]->getTarget()) actions[i]->stop();
    ActionInterval::stop();
}

bool Spawn::isDone() const { return done; }

void Spawn::step(float dt) {
    RefPtr<Spawn> keep(this);
    bool all = true;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (finished[i]) continue;
        actions[i]->step(dt);
        if (actions[i]->isDone()) {
            finished[i] = true;
            // A finished part is stopped at once and skipped from then on; otherwise an instant
            // part would act again in every frame until the longest part ends.
            if (actions[i]->getTarget()) actions[i]->stop();
        } else {
            all = false;
        }
    }
    // True with no parts at all, so an empty spawn finishes on its first step.
    done = all;
}

// Repeat / RepeatForever ----------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner = action;
    r->times = times;
    r->initWithDuration(action->getDuration() * times);
    return autoreleased(r);
}

Repeat* Repeat::clone() const { return Repeat::create(inner->clone(), times); }

void Repeat::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    completed = 0;
    // With times at 0 the inner action is never started, and isDone is true from the beginning.
    if (times > 0) inner->startWithTarget(node);
}

void Repeat::stop() {
    if (inner->getTarget()) inner->stop();
    ActionInterval::stop();
}

// Counts finished passes and leaves the base class's done flag aside.
bool Repeat::isDone() const { return completed >= times; }

void Repeat::step(float dt) {
    RefPtr<Repeat> keep(this);
    double remaining = dt;
    while (completed < times && target) {
        inner->step(static_cast<float>(remaining));
        elapsed += remaining;
        if (!inner->isDone()) return;
        ++completed;
        double overflow = elapsed - static_cast<double>(inner->getDuration()) * completed;
        // The inner action is stopped after the last pass only; between passes it is started again
        // without a stop.
        if (completed >= times) {
            if (inner->getTarget()) inner->stop();
            return;
        }
        inner->startWithTarget(target);
        remaining = std::max(0.0, overflow);
        // With no time left, a timed inner action waits for the next frame. A zero-length one goes
        // on looping, so all its passes happen in one frame.
        if (remaining <= 0 && inner->getDuration() > 0) return;
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner = action;
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner->clone()); }

void RepeatForever::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    inner->startWithTarget(node);
}

void RepeatForever::stop() {
    if (inner->getTarget()) inner->stop();
    ActionInterval::stop();
}

// Restarts the inner action at most once per frame, however long the frame was.
void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    inner->step(dt);
    int guard = 0;  // a zero-length inner action finishes every step; run it once per frame
    while (inner->isDone() && target && guard++ == 0) {
        // Must be read before the restart, which sets the inner clock back to 0. If the inner
        // action reports 0.52 s against a duration of 0.5 s, the new pass begins with a step of
        // 0.02 s, so the rhythm does not slip by the excess.
        double overflow = inner->getElapsed() - inner->getDuration();
        inner->startWithTarget(target);
        if (overflow > 0 && inner->getDuration() > 0) inner->step(static_cast<float>(overflow));
    }
}

}  // namespace kb
