// Per-frame updates, timed callbacks, and the thread-safe queue of work for the main thread.
#pragma once

#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace vexa {

class Scheduler {
public:
    using Callback = std::function<void(float dtSec)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    /// Calls `callback` every `intervalSec` (0: every frame) after an initial `delaySec`, `repeat`
    /// more times after the first call (kRepeatForever: until unscheduled). Scheduling the same
    /// key and target again replaces the interval and keeps the callback's place.
    void schedule(Callback callback, const void* target, float intervalSec, unsigned repeat, float delaySec,
                  const std::string& key);
    /// One call after `delaySec`.
    void scheduleOnce(Callback callback, const void* target, float delaySec, const std::string& key);
    /// Calls `callback` once per frame with the frame's delta, lower priority values first.
    void scheduleUpdate(Callback callback, const void* target, int priority = 0);

    void unschedule(const std::string& key, const void* target);
    void unscheduleUpdate(const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    /// Timers and per-frame updates still scheduled, of all targets.
    std::size_t getScheduledCount() const;

    /// Paused targets keep their timers but do not advance them.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Queues `fn` to run on the main thread at the start of the next update. Safe from any thread.
    void performFunctionInMainThread(std::function<void()> fn);

    /// One frame: drains the main-thread queue, then runs updates, then timers.
    void update(float dtSec);

private:
    struct Timer {
        Callback callback;
        const void* target;
        std::string key;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed = 0;
        unsigned timesRun = 0;
        bool delayDone = false;
        bool removed = false;
        std::uint64_t id = 0;
    };
    struct Update {
        Callback callback;
        const void* target;
        int priority;
        bool removed = false;
    };
    void runTimer(Timer& timer, float dtSec);
    void compact();

    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    std::vector<const void*> paused_;
    std::uint64_t nextId_ = 1;
    int updating_ = 0;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace vexa
