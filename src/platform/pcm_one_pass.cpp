#include "platform/pcm_one_pass.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/float_samples.h"
#include "platform/scratch_spool.h"
#include "platform/snd_file.h"
#include "platform/usable_cpus.h"
#include "platform/vorbis_segments.h"

namespace vexatune {

namespace {

// The scratch file holds 4 bytes a sample it keeps: 85 MB for 4 minutes of stereo at 44.1 kHz kept
// whole. Longer songs (past about 12 minutes of that), or a stream that turns out longer than its
// header said, are read the two-pass way instead of filling the temporary directory.
constexpr long long kMaxScratchBytes = 256LL << 20;

// lrintf((x * inverse) * 32767) of each sample, kept to its low 16 bits as libsndfile's Vorbis
// reader stores it: a value out of range (a NaN, for a silent song) becomes 0.
void scaleToInt16(const float* x, size_t n, float inverse, int16_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    // cvtps2dq rounds to nearest even, as lrintf does in the default rounding mode, and gives
    // 0x80000000 where lrintf's 64-bit result would be 0x8000000000000000: 0 in 16 bits either way.
    const __m128 scale = _mm_set1_ps(inverse);
    const __m128 full = _mm_set1_ps(32767.0f);
    auto low16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(x + i), scale), full));
        const __m128i b = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(x + i + 4), scale), full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low16(a), low16(b)));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<int16_t>(static_cast<long>(std::lrintf((x[i] * inverse) * 32767.0f)));
}

// What of a Vorbis song goes through the scratch file: only the samples the sink reads. They go
// on as a stream of their own (the channels read, at the rate of the frames read), which is the
// cheapest to keep and to hand over, and the sink gets from it the very samples it reads of the
// whole song: the pieces are whole decimation steps (kPcmPieceFrames is a multiple of the step),
// so the frames kept are every step-th of the song, as the sink takes them piece by piece. That
// holds only where the rate divides by the step and the sink reads the smaller stream whole;
// otherwise the song is kept and sent whole. (Sending the song's own format with the unread
// samples zeroed would hold for any rate, but hands over the whole width of every piece again.)
EntryPoints::SamplesRead keptOfVorbis(const EntryPoints& sink, int channels, int rateHz) {
    const EntryPoints::SamplesRead whole{channels, 1};
    const EntryPoints::SamplesRead read = sink.samplesRead(channels, rateHz);
    if (read == whole || read.channels < 1 || read.channels > channels || read.frameStep < 1 ||
        DesktopHost::kPcmPieceFrames % read.frameStep != 0 || rateHz % read.frameStep != 0)
        return whole;
    const EntryPoints::SamplesRead ofKept = sink.samplesRead(read.channels, rateHz / read.frameStep);
    return ofKept == EntryPoints::SamplesRead{read.channels, 1} ? read : whole;
}

// Decodes the Vorbis song open in `snd` in order, from its start: its peak, and what `keep` keeps of
// its floats appended to `spool`. Sets `*frames`; false when the song spools to more than the cap
// or the scratch file fails, or once `stop` is set (checked at every piece).
bool decodeVorbisInOrder(SndFile& snd, EntryPoints::SamplesRead keep, ScratchSpool& spool,
                         const std::atomic<bool>& stop, double* peak, long long* frames) {
    const int channels = snd.info.channels;
    const bool whole = keep.channels == channels && keep.frameStep == 1;
    const int step = keep.frameStep;
    // Whether `n` frames of the song spool to more than the scratch file may hold.
    const long long keptFrameBytes = static_cast<long long>(keep.channels) * static_cast<long long>(sizeof(float));
    auto pastCap = [&](long long n) { return n / step + (n % step != 0) > kMaxScratchBytes / keptFrameBytes; };
    const size_t pieceSamples = static_cast<size_t>(DesktopHost::kPcmPieceFrames) * channels;
    std::vector<float> floats(pieceSamples);
    std::vector<float> kept(whole ? 0 : static_cast<size_t>(DesktopHost::kPcmPieceFrames / step) * keep.channels);
    *peak = 0;
    long long total = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) return false;
        const long long filled = readFloatFrames(snd.file, channels, floats.data(), DesktopHost::kPcmPieceFrames);
        if (filled == 0) break;
        if (pastCap(total + filled)) return false;
        // The scale is libsndfile's, from every sample of every channel, read or not.
        const size_t n = static_cast<size_t>(filled) * channels;
        *peak = std::max(*peak, peakOf(floats.data(), n));
        const float* out = floats.data();
        size_t outSamples = n;
        if (!whole) {
            outSamples = gatherKept(floats.data(), filled, channels, keep, kept.data());
            out = kept.data();
        }
        if (!spool.append(out, outSamples)) return false;
        total += filled;
        if (filled < DesktopHost::kPcmPieceFrames) break;
    }
    *frames = total;
    return true;
}

// Vorbis decodes to floats, which libsndfile scales to 16 bits by the song's peak; to find that
// peak it decodes the whole song once more, which costs as much as the decode itself. Here the
// song is decoded once: its floats are kept in a scratch file while the peak is found, then
// converted as libsndfile's Vorbis reader converts them (the peak, widened by 32768 / 32767 and
// kept as a float; each sample times the float inverse, times 32767, rounded to the nearest) and
// handed on in pieces that stand for those readPcmPieces makes, holding what keptOfVorbis keeps of
// them. The decode, which all else waits for, runs in segments on several threads where the song
// is long enough and they join up into the very floats a decode in order gives; else in order.
// Starts the stream and sets `*frames` (frames of the song) and `*segmentsDecoded`; false, with
// the file back at its start and nothing sent, when no scratch file can be written. Once `stop` is
// set it returns true at the next piece, whatever it has sent: the caller sends nothing more.
template <class Emit>
bool streamVorbisScaled(const std::string& path, SndFile& snd, double claimedSec, DesktopHost::VorbisThreads split,
                        EntryPoints& sink, Emit&& emit, const std::atomic<bool>& stop, long long* frames,
                        int* segmentsDecoded) {
    const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    const int channels = snd.info.channels;
    const EntryPoints::SamplesRead keep = keptOfVorbis(sink, channels, snd.info.samplerate);
    const int step = keep.frameStep;
    const long long keptFrameBytes = static_cast<long long>(keep.channels) * static_cast<long long>(sizeof(float));
    const long long claimed = snd.info.frames;
    if (claimed / step + (claimed % step != 0) > kMaxScratchBytes / keptFrameBytes) return false;
    std::unique_ptr<ScratchSpool> spool = ScratchSpool::open();
    if (!spool) return false;
    double peak = 0;
    long long total = 0;
    bool decoded = false;
    int segments = 1;
    // A song whose length is unknown, or that libsndfile cannot seek in, is decoded in order.
    std::vector<VorbisSegment> plan;
    if (snd.info.seekable && claimed > 0 && claimed < SF_COUNT_MAX)
        plan = planVorbisSegments(claimed, split.threads > 0 ? split.threads : std::min(8, usableCpus()),
                                  split.minSegmentPieces);
    if (!plan.empty()) {
        decoded = decodeVorbisInSegments(path, snd.info, keep, plan, *spool, stop, &peak, &total);
        if (stopped()) return true;
        if (!spool->finishWriting()) return false;
        if (decoded) segments = static_cast<int>(plan.size());
        // Segments that do not join up leave floats in the file where the song's go in order.
        else if (!(spool = ScratchSpool::open())) return false;
    }
    if (!decoded && !decodeVorbisInOrder(snd, keep, *spool, stop, &peak, &total)) {
        if (stopped()) return true;
        spool->finishWriting();
        sf_seek(snd.file, 0, SEEK_SET);
        return false;
    }
    if (!spool->finishWriting()) {
        sf_seek(snd.file, 0, SEEK_SET);
        return false;
    }
    *segmentsDecoded = segments;
    sink.onDecodeStarted(keep.channels, snd.info.samplerate / step, static_cast<float>(claimedSec));
    const float floatMax = static_cast<float>((32768.0 / 32767.0) * peak);
    const float inverse = static_cast<float>(1.0 / floatMax);
    const size_t keptPieceSamples = static_cast<size_t>(DesktopHost::kPcmPieceFrames / step) * keep.channels;
    std::vector<float> floats(keptPieceSamples);
    std::vector<int16_t> piece(keptPieceSamples);
    // Counted in frames of the song: each piece sent stands for one piece of it.
    long long left = total;
    while (left > 0 && !stopped()) {
        const long long pieceFrames = std::min<long long>(left, DesktopHost::kPcmPieceFrames);
        const size_t n = static_cast<size_t>((pieceFrames + step - 1) / step) * keep.channels;
        if (!spool->read(floats.data(), n)) break;  // the scratch file failed: a cut song
        scaleToInt16(floats.data(), n, inverse, piece.data());
        emit(piece.data(), static_cast<int>(n * sizeof(int16_t)));
        left -= pieceFrames;
    }
    *frames = total - left;
    return true;
}

}  // namespace

bool streamPcmInOnePass(const std::string& path, EntryPoints& sink, DesktopHost::VorbisThreads split,
                        const std::atomic<bool>& stop, int* vorbisSegments) {
    *vorbisSegments = 0;
    SndFile snd(path);
    if (!snd.isPcmCandidate()) return false;
    const double claimedSec = snd.info.frames > 0 ? double(snd.info.frames) / snd.info.samplerate : 0.0;
    auto emit = [&sink](const int16_t* data, int bytes) { sink.processAudioData(data, bytes); };
    long long frames = 0;
    if (!snd.isVorbis() ||
        !streamVorbisScaled(path, snd, claimedSec, split, sink, emit, stop, &frames, vorbisSegments)) {
        snd.prepareRead();
        sink.onDecodeStarted(snd.info.channels, snd.info.samplerate, static_cast<float>(claimedSec));
        frames = readPcmPieces(snd, emit, &stop);
    }
    if (stop.load(std::memory_order_relaxed)) return true;
    if (frames <= 0) {
        sink.onDecodeError();
        return true;
    }
    sink.onDecodeLength(static_cast<float>(double(frames) / snd.info.samplerate));
    sink.onDecodeFinished();
    return true;
}

}  // namespace vexatune
