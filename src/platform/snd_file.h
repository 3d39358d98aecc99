// A song file open in libsndfile, and the reads the desktop host makes of it: 16-bit PCM in whole
// pieces, or floats. Only the host's decoders include it.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_host.h"

namespace vexatune {

constexpr int kMaxChannels = 64;

struct SndFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    explicit SndFile(const std::string& path);
    ~SndFile();
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    bool isPcmCandidate() const {
        return file && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && info.channels > 0 &&
               info.channels <= kMaxChannels && info.samplerate > 0;
    }
    /// Samples stored as integers: libsndfile reads them to 16 bits without any scale.
    bool storesIntegers() const;
    bool isVorbis() const { return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS; }
    void prepareRead();
};

// Pieces are read from the file this many bytes at a time (one piece at least): a 4-minute stereo
// song is some 160 reads instead of 2600, and the block still sits in the cache while its pieces go
// out.
constexpr size_t kPcmReadBytes = 256 * 1024;

// Reads whole pieces of kPcmPieceFrames (only the last may be shorter) and hands each to `emit`.
// Returns the sample frames read; stops at the end, at the first read that yields nothing, or
// before the next piece once `stop` is set.
template <class Emit>
long long readPcmPieces(SndFile& snd, Emit&& emit, const std::atomic<bool>* stop = nullptr) {
    const int channels = snd.info.channels;
    const size_t pieceBytes = static_cast<size_t>(DesktopHost::kPcmPieceFrames) * channels * sizeof(int16_t);
    const sf_count_t blockFrames =
        static_cast<sf_count_t>(std::max<size_t>(kPcmReadBytes / pieceBytes, 1)) * DesktopHost::kPcmPieceFrames;
    std::vector<int16_t> block(static_cast<size_t>(blockFrames) * channels);
    long long total = 0;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        sf_count_t filled = 0;
        while (filled < blockFrames) {
            const sf_count_t got = sf_readf_short(snd.file, block.data() + filled * channels, blockFrames - filled);
            if (got <= 0) break;
            filled += got;
        }
        for (sf_count_t at = 0; at < filled; at += DesktopHost::kPcmPieceFrames) {
            if (at > 0 && stop && stop->load(std::memory_order_relaxed)) return total;
            const sf_count_t frames = std::min<sf_count_t>(DesktopHost::kPcmPieceFrames, filled - at);
            emit(block.data() + at * channels, static_cast<int>(frames * channels * sizeof(int16_t)));
            total += frames;
        }
        if (filled < blockFrames) break;
    }
    return total;
}

// Up to `want` frames of `file` into `out`, fewer only at the end of the stream.
long long readFloatFrames(SNDFILE* file, int channels, float* out, long long want);

}  // namespace vexatune
