#include "FixedStepTimer.h"

#include <algorithm>

namespace kb {

namespace {
// Rounding slack: 144 additions of 1/144 s must make exactly 60 steps of 1/60 s, not 59.
constexpr double kSlack = 1e-9;
}  // namespace

FixedStepTimer::FixedStepTimer(double seconds, int limit)
    : step(seconds > 0 ? seconds : 1.0 / 60.0), maxSteps(std::max(1, limit)) {}

int FixedStepTimer::advance(double elapsed) {
    if (elapsed > 0) accumulated += elapsed;
    int steps = 0;
    while (accumulated + kSlack >= step && steps < maxSteps) {
        accumulated -= step;
        ++steps;
    }
    if (accumulated + kSlack >= step) {
        dropped += accumulated;
        accumulated = 0;
    }
    if (accumulated < 0) accumulated = 0;
    return steps;
}

}  // namespace kb
