#pragma once
// The fixed-step game loop's accumulator: real time goes in as it passes, whole logic steps of
// one frame interval come out. A display faster than the game gets frames with no step, a slower
// one frames with two; a long stall (a debugger, a window drag, a slow load) is cut at a few
// steps and the rest of it is dropped, so the game never races to catch up.

#include <cstdint>

namespace kb {

class FixedStepTimer {
public:
    /// `step` seconds per logic step (the director's 1/60); at most `maxSteps` per call.
    explicit FixedStepTimer(double step = 1.0 / 60.0, int maxSteps = 4);

    /// Adds `elapsed` seconds of real time and returns the logic steps now due (0 to maxSteps).
    int advance(double elapsed);
    /// Forgets the time not yet stepped (after the game was in the background).
    void reset() { accumulated = 0; }

    void setStep(double seconds) { step = seconds > 0 ? seconds : step; }
    double getStep() const { return step; }
    int getMaxSteps() const { return maxSteps; }
    /// Seconds of real time dropped so far because a frame needed more than maxSteps.
    double getDroppedTime() const { return dropped; }

private:
    double step;
    int maxSteps;
    double accumulated = 0;
    double dropped = 0;
};

}  // namespace kb
