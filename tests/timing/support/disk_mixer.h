// The game's own MixerAudioBackend opened on SDL's "disk" audio driver and installed as the engine's
// audio backend. The driver writes every mixed buffer to a file instead of a sound card, and waits
// a time of its own between buffers: its own default (the buffer's length in whole milliseconds,
// 11 ms for 11.6 ms of sound, so it runs 4 to 5 % fast) or the delay given.
#pragma once

#include <optional>
#include <string>

namespace vexatune::testing {

class DiskMixer {
public:
    DiskMixer(const std::string& outputPath, std::optional<int> delayMs);
    /// Closes the mixer (the file is complete then) and installs the silent backend again.
    ~DiskMixer();
    DiskMixer(const DiskMixer&) = delete;
    DiskMixer& operator=(const DiskMixer&) = delete;

    /// Empty when the mixer opened; otherwise why not.
    const std::string& error() const { return error_; }
    int rateHz() const { return rateHz_; }
    /// Closes the mixer early.
    void close();

private:
    std::string error_;
    int rateHz_ = 0;
    bool open_ = false;
};

}  // namespace vexatune::testing
