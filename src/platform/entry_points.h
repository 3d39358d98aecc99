// The game's decode entry points as an interface, so a host can stream into a recording fake in a
// test and into the real analysis everywhere else.
#pragma once

#include <string>

namespace vexatune {

class EntryPoints {
public:
    virtual ~EntryPoints() = default;
    virtual void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec) = 0;
    virtual void processAudioData(const void* data, int byteCount) = 0;
    virtual void processEncodedMP3Data(const void* data, int byteCount) = 0;
    /// The song's true length, once the stream has ended and before onDecodeFinished. Only a sink
    /// that takes it (takesLengthAtEnd) gets it: the length given at the start is then the
    /// header's claim, and the host need not read the song twice to count what really decodes.
    virtual void onDecodeLength(float /*durationSec*/) {}
    virtual bool takesLengthAtEnd() const { return false; }

    /// The samples of a stream a sink reads: the first `channels` channels of frames 0, frameStep,
    /// 2 frameStep, ... of each piece.
    struct SamplesRead {
        int channels = 1;
        int frameStep = 1;
        bool operator==(const SamplesRead&) const = default;
    };
    /// What the sink would read of a stream of `channelCount` channels at `sampleRateHz`: every
    /// sample unless it says otherwise. A host that has to hold a song's samples before it sends
    /// them keeps only these, and may then send them as a stream of their own (`channels` channels
    /// at sampleRateHz / frameStep), provided the sink reads that stream whole; the durations it
    /// gives stay the song's.
    virtual SamplesRead samplesRead(int channelCount, int /*sampleRateHz*/) const { return {channelCount, 1}; }
    virtual void onDecodeFinished() = 0;
    virtual void onDecodeError() = 0;

    /// The host is stopping the decode (HostActivity::cancelDecode), on the thread that stops it,
    /// while the decoding thread may still be sending: a sink that holds audio in flight drops it
    /// and returns at once from any call it would block in.
    virtual void onDecodeStopping() {}
    /// The stopped decode sends nothing more; on the thread that stopped it, before cancelDecode
    /// returns. A sink that runs threads of its own for the stream ends them here.
    virtual void onDecodeStopped() {}
};

/// Forwards every call to the game's free entry points (native_entry_points.h). Defined by the
/// game, so only a program that links the game may call it (or leave DesktopHost's sink out).
EntryPoints& gameEntryPoints();

}  // namespace vexatune
