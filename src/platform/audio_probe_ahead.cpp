/*
 * Probes a song once per object: the worker thread and take() both call probeOnce(), and whichever
 * first moves the state off NotStarted does the work.
 */
#include "platform/audio_probe_ahead.h"

namespace vexatune {

AudioProbeAhead::AudioProbeAhead(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { probeOnce(); });
}

AudioProbeAhead::~AudioProbeAhead() {
    if (thread_.joinable()) thread_.join();
}

AudioProbe AudioProbeAhead::take() {
    probeOnce();
    std::unique_lock lock(mutex_);
    // probeOnce() also returns at once while the other thread is still Running, when probe_ is not
    // yet set.
    done_.wait(lock, [this] { return state_ == State::Done; });
    return probe_;
}

void AudioProbeAhead::probeOnce() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::NotStarted) return;
        state_ = State::Running;
    }
    // Runs unlocked: the Running state already keeps others out.
    AudioProbe probe = probeBeforeOnePass(path_);
    std::lock_guard lock(mutex_);
    probe_ = probe;
    state_ = State::Done;
    done_.notify_all();
}

}  // namespace vexatune
