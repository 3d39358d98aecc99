// Decodes MPEG-1/2 Layer III frames, one per call, to interleaved 16-bit PCM on libmpg123.
#pragma once

#include <cstdint>

#include "engine/core/ref.h"

struct mpg123_handle_struct;

namespace vexatune {

class Mp3FrameDecoder : public vexa::Ref {
public:
    /// Room for the largest frame: 1152 samples x 2 channels, twice over.
    static constexpr int kOutputCapacitySamples = 4608;

    static vexa::RefPtr<Mp3FrameDecoder> create() { return vexa::makeRef<Mp3FrameDecoder>(); }

    Mp3FrameDecoder() = default;
    ~Mp3FrameDecoder() override;
    bool init();

    /// Decodes the frame in `frame` (`byteCount` bytes) into `out` and returns the number of 16-bit
    /// values written, all channels together (at most `outCapacitySamples`), or -1 when the decoder
    /// rejects the frame. The decoder keeps the bit reservoir of earlier frames of the stream.
    /// A LAME/Xing info frame at the start yields no samples (0) but sets up gapless decoding: the
    /// first and last frames then yield fewer samples (possibly 0), cut to the song's encoded length.
    int decodeFrame(const void* frame, int byteCount, int16_t* out, int outCapacitySamples);
    /// Forgets the previous stream (its bit reservoir and any bytes left over), for a new song.
    bool reset();
    /// Whether a LAME/Xing info frame turns on the gapless cut (the default); takes effect at the
    /// next init() or reset(). A decoder that starts in the middle of a stream keeps every sample:
    /// the cut is counted from the stream's first frame.
    void setGaplessCut(bool on) { gaplessCut_ = on; }

    /// What the stream's info frame says of the gapless cut, once the decoder has read it.
    struct InfoFrame {
        long encoderDelay = -1;  // samples per channel the encoder put before the song
        long padding = -1;       // samples per channel it added after it
    };
    /// Null until an info frame has been read, and for a stream without one.
    const InfoFrame* infoFrame() const { return infoFrameSeen_ ? &infoFrame_ : nullptr; }

private:
    bool openFeed();
    /// True once, right after the parser has read the stream's info frame.
    bool isInfoFrameJustRead();

    mpg123_handle_struct* handle_ = nullptr;
    bool gaplessCut_ = true;
    bool infoFrameSeen_ = false;
    InfoFrame infoFrame_;
};

}  // namespace vexatune
