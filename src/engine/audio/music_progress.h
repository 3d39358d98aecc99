// How far the mixer has played the music, handed from the audio thread to the game thread without a
// lock: the mixer's callback must never wait for the game.
#pragma once

#include <atomic>
#include <cstdint>

namespace vexa {

class MusicProgress {
public:
    struct Snapshot {
        /// Which play of music the frames belong to (MixerAudioBackend counts its plays).
        std::uint64_t play = 0;
        /// Sample frames of that music handed to the device, paused buffers left out.
        std::int64_t frames = 0;
        /// When the last of them was handed over, in steady-clock nanoseconds.
        std::int64_t handedAtNs = 0;
        /// Frames of that last buffer: what the device still holds to play.
        int bufferFrames = 0;
    };

    /// One writer only (the audio thread).
    void publish(const Snapshot& s);
    /// Any thread; never a mix of two publications.
    Snapshot read() const;

private:
    // A sequence lock: odd while a publication is under way. All fields are atomics with the
    // default (sequentially consistent) order, so a reader that sees the same even sequence before
    // and after its loads has read one publication whole.
    std::atomic<std::uint64_t> sequence_{0};
    std::atomic<std::uint64_t> play_{0};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> handedAtNs_{0};
    std::atomic<int> bufferFrames_{0};
};

}  // namespace vexa
