// A song's probe made on a thread of its own before its decode starts: the chart tool starts it
// first, beside its tag reading and the analysis's set-up, and the decode takes the result
// instead of finding the song's frames itself.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop_host.h"

namespace vexatune {

class AudioProbeAhead {
public:
    /// Starts probing `path` on a thread of its own.
    explicit AudioProbeAhead(std::string path);
    /// Waits for the thread (which has nothing left to do once take() has returned).
    ~AudioProbeAhead();
    AudioProbeAhead(const AudioProbeAhead&) = delete;
    AudioProbeAhead& operator=(const AudioProbeAhead&) = delete;

    const std::string& path() const { return path_; }
    /// probeBeforeOnePass(path()): made here when the thread has not begun it yet (so a thread
    /// slow to start delays nothing), waited for while the thread makes it.
    AudioProbe take();

private:
    void probeOnce();

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    enum class State { NotStarted, Running, Done } state_ = State::NotStarted;
    AudioProbe probe_;
    std::thread thread_;
};

}  // namespace vexatune
