#pragma once
// The one place where play code may read wall-clock time. The desktop game uses the system clock;
// the simulator and tests install a VirtualClock so that runs are reproducible.

#include <memory>

namespace kb {

class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since the Unix epoch (what time() would say, with a fraction).
    virtual double now() const = 0;

    /// The clock in use (the system clock unless one was installed).
    static Clock& get();
    /// Installs a clock; null restores the system clock.
    static void set(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    double now() const override;
};

/// A clock that only moves when told to.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 1767225600.0 /* 2026-01-01 00:00:00 UTC */) : current(start) {}
    double now() const override { return current; }
    void advance(double seconds) { current += seconds; }
    void setNow(double seconds) { current = seconds; }

private:
    double current;
};

}  // namespace kb
