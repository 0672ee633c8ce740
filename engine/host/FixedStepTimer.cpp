#include "FixedStepTimer.h"

#include <algorithm>

namespace kb {

namespace {
// Rounding slack: 144 additions of 1/144 s must make exactly 60 steps of 1/60 s, not 59.
constexpr double kSlack = 1e-9;
}  // namespace

FixedStepTimer::FixedStepTimer(double step, int maxSteps)
    : _step(step > 0 ? step : 1.0 / 60.0), _maxSteps(std::max(1, maxSteps)) {}

int FixedStepTimer::advance(double elapsed) {
    if (elapsed > 0) _accumulated += elapsed;
    int steps = 0;
    while (_accumulated + kSlack >= _step && steps < _maxSteps) {
        _accumulated -= _step;
        ++steps;
    }
    if (_accumulated + kSlack >= _step) {
        _dropped += _accumulated;
        _accumulated = 0;
    }
    if (_accumulated < 0) _accumulated = 0;
    return steps;
}

}  // namespace kb
