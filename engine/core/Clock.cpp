/*
 * Keeps one process-wide shared clock, a SystemClock until set() swaps it; don't hold a reference
 * from get() across set(), which may free the old clock.
 */
#include "core/Clock.h"

#include <chrono>

namespace kb {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock& Clock::get() { return *installed(); }

void Clock::set(std::shared_ptr<Clock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace kb
