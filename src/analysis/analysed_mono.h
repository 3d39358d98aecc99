// What the analysis keeps of a stream, made before it is handed over: of each piece only a mono
// mix of its first two channels, at a half or a quarter of the rate above 30 and 50 kHz
// (MusicLibManager::onDecodeStarted and processAudioData). A piece reduced here goes on as a mono
// stream at the rate its samples stand for, which the analysis keeps whole, so it gets exactly the
// samples it would have kept, from a quarter of the bytes or less. Where that rate would itself be
// reduced again, or is not a whole number, the pieces go on as they came.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexatune {

class AnalysedMono {
public:
    /// Sets the stream's format; after it, channels() and rateHz() are what to announce.
    void start(int channelCount, int sampleRateHz);
    int channels() const { return reduce_ ? 1 : channels_; }
    int rateHz() const { return reduce_ ? rateHz_ / factor_ : rateHz_; }

    /// The piece to hand on for `byteCount` bytes of interleaved 16-bit PCM: the same bytes when
    /// nothing is reduced, else the kept samples (in a buffer reused by the next call). Null with
    /// `*outBytes` 0 when the analysis would read nothing of it.
    const void* reduce(const void* data, int byteCount, int* outBytes);
    /// The largest absolute sample, over all channels, of the pieces reduced so far: the mono mix
    /// they become can hide the song's peak, which the analysis is then told
    /// (MusicLibManager::noteSourcePeak). Not measured any more once it is loud (SongLevel).
    int songPeak() const { return songPeak_; }

private:
#if defined(__SSE2__)
    /// The first kept frames of a stereo piece at a factor of 1 or 2, eight at a time; returns how
    /// many it wrote (the rest is left to the plain loop).
    long reduceStereo(const std::uint8_t* bytes, int byteCount, long kept, std::int16_t* out) const;
#endif

    int channels_ = 1;
    int rateHz_ = 0;
    int factor_ = 1;
    bool reduce_ = false;
    int songPeak_ = 0;
    std::vector<std::int16_t> mono_;
};

}  // namespace vexatune
