// The one source of time for the director, the scheduler and the play clock.
#pragma once

namespace vexa {

class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds of the time of day: whole seconds x 1000 + microseconds / 1000.
    virtual double nowMs() const = 0;
};

/// The system's time of day (gettimeofday).
class SystemClock final : public Clock {
public:
    double nowMs() const override;
};

/// A clock that moves only when told to; every test drives time with it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double startMs = 1'000'000.0) : nowMs_(startMs) {}
    double nowMs() const override { return nowMs_; }
    void advance(double ms) { nowMs_ += ms; }
    void set(double ms) { nowMs_ = ms; }

private:
    double nowMs_;
};

/// The process-wide clock (the system clock unless a test or a headless run installs another).
Clock& currentClock();
/// Installs `clock` as the process-wide clock; null restores the system clock. Not owned.
void setCurrentClock(Clock* clock);

}  // namespace vexa
