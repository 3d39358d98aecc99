#include "silence_watchdog.h"

namespace vexatune {

SilenceWatchdog::SilenceWatchdog(std::chrono::steady_clock::duration limit, std::function<void()> onSilence) {
    state_->lastHeard = std::chrono::steady_clock::now();
    thread_ = std::thread([state = state_, limit, onSilence = std::move(onSilence)] {
        std::unique_lock lock(state->mutex);
        // onSilence runs under the lock, after the end was checked: never once stop() has set it.
        while (!state->wake.wait_for(lock, std::chrono::seconds(1), [&] { return state->ended; })) {
            if (std::chrono::steady_clock::now() - state->lastHeard <= limit) continue;
            onSilence();
        }
    });
}

SilenceWatchdog::~SilenceWatchdog() { stop(); }

void SilenceWatchdog::heard(const std::function<void()>& whileHeld) {
    std::lock_guard lock(state_->mutex);
    state_->lastHeard = std::chrono::steady_clock::now();
    if (whileHeld) whileHeld();
}

void SilenceWatchdog::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->ended = true;
    }
    state_->wake.notify_all();
    if (thread_.joinable()) thread_.detach();
}

}  // namespace vexatune
