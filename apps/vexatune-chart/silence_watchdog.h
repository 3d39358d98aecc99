// Stops a chart made in this process that has been silent too long: the same rule the parent
// applies to a worker process that reports no progress.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vexatune {

/// A worker reports every percent of its song; one silent this long is stuck and is stopped.
constexpr auto kWorkerSilenceLimit = std::chrono::seconds(120);

class SilenceWatchdog {
public:
    /// Watches from now on; after `limit` without heard(), runs `onSilence` on the watchdog's
    /// thread, which must end the process.
    SilenceWatchdog(std::chrono::steady_clock::duration limit, std::function<void()> onSilence);
    ~SilenceWatchdog();
    SilenceWatchdog(const SilenceWatchdog&) = delete;
    SilenceWatchdog& operator=(const SilenceWatchdog&) = delete;

    /// The chart is moving: the silence starts again. Runs `whileHeld` (may be empty) under the
    /// watchdog's lock, so it never overlaps `onSilence`.
    void heard(const std::function<void()>& whileHeld = {});
    /// Stops watching: `onSilence` never runs once this has returned. The watchdog's thread is
    /// not waited for (it ends on its own, keeping what it reads alive): waking it and waiting for
    /// it to end cost a chart a scheduler round trip at its very end.
    void stop();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool ended = false;
        std::chrono::steady_clock::time_point lastHeard;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace vexatune
