#include "silence_watchdog.h"

namespace vexatune {

SilenceWatchdog::SilenceWatchdog(std::chrono::steady_clock::duration limit, std::function<void()> onSilence)
    : lastHeard_(std::chrono::steady_clock::now()) {
    thread_ = std::thread([this, limit, onSilence = std::move(onSilence)] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return ended_; })) {
            if (std::chrono::steady_clock::now() - lastHeard_ <= limit) continue;
            onSilence();
        }
    });
}

SilenceWatchdog::~SilenceWatchdog() { stop(); }

void SilenceWatchdog::heard(const std::function<void()>& whileHeld) {
    std::lock_guard lock(mutex_);
    lastHeard_ = std::chrono::steady_clock::now();
    if (whileHeld) whileHeld();
}

void SilenceWatchdog::stop() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

}  // namespace vexatune
