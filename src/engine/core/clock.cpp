#include "engine/core/clock.h"

#include <sys/time.h>

#include <atomic>

namespace vexa {

double SystemClock::nowMs() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
}

namespace {
SystemClock systemClock;
std::atomic<Clock*> installed{nullptr};
}  // namespace

Clock& currentClock() {
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock;
}

void setCurrentClock(Clock* clock) { installed.store(clock, std::memory_order_release); }

}  // namespace vexa
