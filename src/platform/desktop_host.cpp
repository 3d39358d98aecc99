#include "platform/desktop_host.h"
#include "platform/audio_probe_ahead.h"
#include "platform/music_library/music_library.h"

#include <mpg123.h>
#include <sndfile.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "platform/device_id.h"
#include "platform/native_dialog_presenter.h"
#include "platform/usable_cpus.h"

namespace vexatune {

namespace {

constexpr int kMaxChannels = 64;
// Frames back to back that make a file MP3: a tenth of a second or more at any rate.
constexpr int kMinMp3Run = 8;

bool isNonEmptyRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// [SECTION] PCM through libsndfile

// libsndfile writes the reason of a failed open to one buffer for the whole process, so opens on
// two threads at once (the chart tool probes a song while it reads the tags) take turns.
std::mutex& sndfileOpenMutex() {
    static std::mutex mutex;
    return mutex;
}

struct SndFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    explicit SndFile(const std::string& path) {
        std::lock_guard lock(sndfileOpenMutex());
        file = sf_open(path.c_str(), SFM_READ, &info);
    }
    ~SndFile() {
        if (file) sf_close(file);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    bool isPcmCandidate() const {
        return file && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && info.channels > 0 &&
               info.channels <= kMaxChannels && info.samplerate > 0;
    }
    /// Samples stored as integers: libsndfile reads them to 16 bits without any scale.
    bool storesIntegers() const {
        switch (info.format & SF_FORMAT_SUBMASK) {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_PCM_16:
            case SF_FORMAT_PCM_24:
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW: return true;
            default: return false;
        }
    }
    bool isVorbis() const { return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS; }
    void prepareRead() {
        // Float files scale to the full 16-bit range instead of clipping at +-1 LSB. Asking for it
        // makes libsndfile decode the whole file once to find its peak; integer samples never use
        // the scale, so they skip that pass.
        if (!storesIntegers()) sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    }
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

// [SECTION] PCM in one pass

// The scratch file holds 4 bytes a sample it keeps: 85 MB for 4 minutes of stereo at 44.1 kHz kept
// whole. Longer songs (past about 12 minutes of that), or a stream that turns out longer than its
// header said, are read the two-pass way instead of filling the temporary directory.
constexpr long long kMaxScratchBytes = 256LL << 20;
// Scratch file traffic goes in blocks of this many bytes: a few hundred system calls for a song
// instead of one or two for every piece, and the page cache takes each in large folios.
constexpr size_t kScratchBlockBytes = 1 << 20;
constexpr size_t kScratchBlockFloats = kScratchBlockBytes / sizeof(float);
// A segment decoded on a thread of its own writes smaller blocks itself: as fast, and the threads
// together hold little more than one decode in order does.
constexpr size_t kSegmentBlockFloats = kScratchBlockFloats / 4;

// The scratch file of a Vorbis song's floats: an unlinked file in $TMPDIR (else /tmp). The floats
// are appended in blocks written on a thread of its own, so the decoding, which all else waits for,
// never waits for the file system; or, decoded in segments on several threads, each written where
// it falls in the song. They are read back in order, and each block read is cut from the file at
// once, while the analysis still works on the samples before it, instead of all at the close.
class ScratchSpool {
public:
    /// Null when no file can be made.
    static std::unique_ptr<ScratchSpool> open() {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vexatune-pcm-XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return nullptr;
        ::unlink(pattern.c_str());
        return std::unique_ptr<ScratchSpool>(new ScratchSpool(fd));
    }
    ~ScratchSpool() {
        finishWriting();
        ::close(fd_);
    }
    ScratchSpool(const ScratchSpool&) = delete;
    ScratchSpool& operator=(const ScratchSpool&) = delete;

    /// Appends `n` floats; false once a block could not be written.
    bool append(const float* x, size_t n) {
        if (filling_.capacity() == 0) filling_.reserve(kScratchBlockFloats);
        while (n > 0) {
            const size_t take = std::min(n, kScratchBlockFloats - filling_.size());
            filling_.insert(filling_.end(), x, x + take);
            x += take;
            n -= take;
            if (filling_.size() == kScratchBlockFloats) handOver();
        }
        return !failed_.load(std::memory_order_relaxed);
    }
    /// Writes `n` floats where float `at` of the file goes, from any thread; false when they could
    /// not be written (and so is finishWriting then).
    bool writeAt(size_t at, const float* x, size_t n) {
        const char* p = reinterpret_cast<const char*>(x);
        const off_t offset = static_cast<off_t>(at * sizeof(float));
        size_t done = 0;
        while (done < n * sizeof(float)) {
            const ssize_t w = ::pwrite(fd_, p + done, n * sizeof(float) - done, offset + static_cast<off_t>(done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                failed_.store(true);
                return false;
            }
            done += static_cast<size_t>(w);
        }
        return true;
    }
    /// Waits until every float appended is in the file; false when one is not.
    bool finishWriting() {
        if (!filling_.empty()) handOver();
        if (writer_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            blockWaits_.notify_one();
            writer_.join();
        }
        return !failed_.load(std::memory_order_relaxed);
    }
    /// The next `n` floats in the order they were appended (after finishWriting); false when the
    /// file holds fewer.
    bool read(float* out, size_t n) {
        while (n > 0) {
            if (readAt_ == readBlock_.size() && !readNextBlock()) return false;
            const size_t take = std::min(n, readBlock_.size() - readAt_);
            std::memcpy(out, readBlock_.data() + readAt_, take * sizeof(float));
            readAt_ += take;
            out += take;
            n -= take;
        }
        return true;
    }

private:
    explicit ScratchSpool(int fd) : fd_(fd) {}

    // One full block waits while another is written: the decoding thread waits only when the
    // file system falls two blocks behind. The writer starts with the first block.
    void handOver() {
        if (!writer_.joinable()) writer_ = std::thread([this] { writeBlocks(); });
        {
            std::unique_lock lock(mutex_);
            roomForBlock_.wait(lock, [this] { return !blockWaiting_; });
            waiting_.swap(filling_);
            blockWaiting_ = true;
        }
        blockWaits_.notify_one();
        filling_.clear();
        filling_.reserve(kScratchBlockFloats);
    }

    void writeBlocks() {
        std::vector<float> block;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                blockWaits_.wait(lock, [this] { return blockWaiting_ || done_; });
                if (!blockWaiting_) return;
                block.swap(waiting_);
                blockWaiting_ = false;
            }
            roomForBlock_.notify_one();
            if (!failed_.load(std::memory_order_relaxed) && !writeWhole(block)) failed_.store(true);
        }
    }

    bool writeWhole(const std::vector<float>& block) {
        const char* p = reinterpret_cast<const char*>(block.data());
        size_t left = block.size() * sizeof(float);
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    bool readNextBlock() {
        readBlock_.resize(kScratchBlockFloats);
        char* p = reinterpret_cast<char*>(readBlock_.data());
        size_t got = 0;
        while (got < kScratchBlockBytes) {
            const ssize_t n = ::pread(fd_, p + got, kScratchBlockBytes - got, readOffset_ + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // Where the file system cannot cut a hole the pages simply wait for the close.
        if (got > 0) ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, readOffset_, static_cast<off_t>(got));
        readOffset_ += static_cast<off_t>(got);
        readBlock_.resize(got / sizeof(float));
        readAt_ = 0;
        return !readBlock_.empty();
    }

    const int fd_;
    std::vector<float> filling_;  // the block the decoding thread appends to
    std::vector<float> waiting_;  // a full block for the writer (or an empty one to reuse)
    bool blockWaiting_ = false;
    bool done_ = false;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable blockWaits_, roomForBlock_;
    std::thread writer_;
    std::vector<float> readBlock_;
    size_t readAt_ = 0;
    off_t readOffset_ = 0;
};

// The largest magnitude of `n` samples, 0 for none; a NaN is passed over, as libsndfile's scan
// passes it over. Widening to double changes no magnitude, so the float maximum is the same.
double peakOf(const float* x, size_t n) {
    float peak = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // maxps(a, b) gives b when a is a NaN.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 acc = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) acc = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), absMask), acc);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    for (float lane : lanes) peak = lane > peak ? lane : peak;
#endif
    for (; i < n; ++i) {
        const float magnitude = std::fabs(x[i]);
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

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

// The first `keep` of `channels` channels of frames 0, step, 2 step, ... of `frames` frames.
size_t gatherKept(const float* in, long long frames, int channels, EntryPoints::SamplesRead keep, float* out) {
    const float* const start = out;
    const size_t width = static_cast<size_t>(keep.channels) * sizeof(float);
    for (long long f = 0; f < frames; f += keep.frameStep, out += keep.channels)
        std::memcpy(out, in + f * channels, width);
    return static_cast<size_t>(out - start);
}

// [SECTION] Vorbis in segments on several threads

// Frames [start, start + frames) of a Vorbis song, decoded on a libsndfile handle of its own: a
// whole number of pieces, but for the last segment, which runs to the end the song claims.
struct VorbisSegment {
    long long start = 0;
    long long frames = 0;
    bool last = false;
    // What its decode found.
    bool read = false;  // every frame planned, and for the last segment nothing after them
    double peak = 0;
    std::vector<float> leadIn;     // the piece before `start`, decoded after the seek
    std::vector<float> lastPiece;  // the segment's last piece, which the next one's lead-in must be
};

// A song of `frames` frames cut at whole pieces into at most `threads` segments of at least
// `minPieces` pieces each. Empty when the song is too short to be worth it.
std::vector<VorbisSegment> planVorbisSegments(long long frames, int threads, int minPieces) {
    const long long pieces = (frames + DesktopHost::kPcmPieceFrames - 1) / DesktopHost::kPcmPieceFrames;
    const long long count = std::min<long long>(threads, pieces / std::max(1, minPieces));
    if (count < 2) return {};
    std::vector<VorbisSegment> segments(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        VorbisSegment& s = segments[static_cast<size_t>(i)];
        s.start = pieces * i / count * DesktopHost::kPcmPieceFrames;
        s.last = i == count - 1;
        s.frames = (s.last ? frames : pieces * (i + 1) / count * DesktopHost::kPcmPieceFrames) - s.start;
    }
    return segments;
}

// Up to `want` frames of `file` into `out`, fewer only at the end of the stream.
long long readFloatFrames(SNDFILE* file, int channels, float* out, long long want) {
    long long filled = 0;
    while (filled < want) {
        const sf_count_t got = sf_readf_float(file, out + filled * channels, want - filled);
        if (got <= 0) break;
        filled += got;
    }
    return filled;
}

// Decodes `segment` of the song at `path` (whose header `song` says): its peak, and what `keep`
// keeps of its floats written to `spool` where they fall in the order of the whole song. False
// when it cannot be read as planned, or once `abandon` or `stop` is set (both are checked at every
// piece).
bool decodeVorbisSegment(const std::string& path, const SF_INFO& song, EntryPoints::SamplesRead keep,
                         ScratchSpool& spool, const std::atomic<bool>& abandon, const std::atomic<bool>& stop,
                         VorbisSegment& segment) {
    const int channels = song.channels;
    const int step = keep.frameStep;
    const bool whole = keep.channels == channels && step == 1;
    const long long pieceFrames = DesktopHost::kPcmPieceFrames;
    const size_t pieceSamples = static_cast<size_t>(pieceFrames) * channels;
    SndFile snd(path);
    if (!snd.file || snd.info.channels != channels || snd.info.samplerate != song.samplerate ||
        snd.info.frames != song.frames || snd.info.format != song.format)
        return false;
    std::vector<float> floats(pieceSamples);
    if (segment.start > 0) {
        // A seek may land a little off where the stream's pages do not tell their place (the last
        // page, past its trimmed end): the piece before the segment must be the one decoded before
        // it in order.
        const long long from = segment.start - pieceFrames;
        if (sf_seek(snd.file, from, SEEK_SET) != from) return false;
        segment.leadIn.resize(pieceSamples);
        if (readFloatFrames(snd.file, channels, segment.leadIn.data(), pieceFrames) != pieceFrames) return false;
    }
    std::vector<float> kept(whole ? 0 : static_cast<size_t>(pieceFrames / step) * keep.channels);
    std::vector<float> block;
    block.reserve(kSegmentBlockFloats);
    size_t blockAt = static_cast<size_t>(segment.start / step) * keep.channels;
    auto flush = [&] {
        const bool written = spool.writeAt(blockAt, block.data(), block.size());
        blockAt += block.size();
        block.clear();
        return written;
    };
    for (long long done = 0; done < segment.frames;) {
        if (abandon.load(std::memory_order_relaxed) || stop.load(std::memory_order_relaxed)) return false;
        const long long want = std::min(pieceFrames, segment.frames - done);
        if (readFloatFrames(snd.file, channels, floats.data(), want) != want) return false;
        const size_t n = static_cast<size_t>(want) * channels;
        segment.peak = std::max(segment.peak, peakOf(floats.data(), n));
        const float* out = floats.data();
        size_t outSamples = n;
        if (!whole) {
            outSamples = gatherKept(floats.data(), want, channels, keep, kept.data());
            out = kept.data();
        }
        if (block.size() + outSamples > kSegmentBlockFloats && !flush()) return false;
        block.insert(block.end(), out, out + outSamples);
        done += want;
    }
    if (!block.empty() && !flush()) return false;
    if (segment.last) {
        // libsndfile stops at the length it claims; a stream that would go on is not split.
        float after[kMaxChannels];
        if (sf_readf_float(snd.file, after, 1) > 0) return false;
    } else {
        segment.lastPiece = std::move(floats);
    }
    return true;
}

// Whether every segment read as planned and each starts where the one before it ends: its lead-in
// is, bit for bit, the last piece of the one before. A lead-in that is all one value (silence, its
// zeros of either sign) would match itself shifted, so it proves nothing and the song is decoded
// in order instead.
bool segmentsJoinUp(const std::vector<VorbisSegment>& segments) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const VorbisSegment& s = segments[i];
        if (!s.read) return false;
        if (i == 0) continue;
        const std::vector<float>& before = segments[i - 1].lastPiece;
        if (s.leadIn.size() != before.size() ||
            std::memcmp(s.leadIn.data(), before.data(), before.size() * sizeof(float)) != 0)
            return false;
        const float first = s.leadIn.front();
        if (std::all_of(s.leadIn.begin(), s.leadIn.end(), [first](float x) { return x == first; })) return false;
    }
    return true;
}

// Decodes the Vorbis song at `path` in `segments`, each on a thread of its own (the first on the
// calling thread), into `spool`. Sets `*peak` and `*frames` and returns true when the segments
// join up into the song as a decode in order reads it.
bool decodeVorbisInSegments(const std::string& path, const SF_INFO& song, EntryPoints::SamplesRead keep,
                            std::vector<VorbisSegment>& segments, ScratchSpool& spool,
                            const std::atomic<bool>& stop, double* peak, long long* frames) {
    // A segment that cannot be read stops the others: the song is then decoded in order.
    std::atomic<bool> abandon{false};
    auto decode = [&](VorbisSegment& segment) {
        segment.read = decodeVorbisSegment(path, song, keep, spool, abandon, stop, segment);
        if (!segment.read) abandon.store(true, std::memory_order_relaxed);
    };
    std::vector<std::thread> threads;
    threads.reserve(segments.size() - 1);
    for (size_t i = 1; i < segments.size(); ++i) {
        try {
            threads.emplace_back([&decode, &segment = segments[i]] { decode(segment); });
        } catch (const std::system_error&) {
            abandon.store(true, std::memory_order_relaxed);  // no thread for a segment
            break;
        }
    }
    decode(segments[0]);
    for (std::thread& t : threads) t.join();
    if (threads.size() + 1 != segments.size() || !segmentsJoinUp(segments)) return false;
    *peak = 0;
    *frames = 0;
    for (const VorbisSegment& s : segments) {
        *peak = std::max(*peak, s.peak);
        *frames += s.frames;
    }
    return true;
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

// For a sink that takes the song's true length at the end: the start gives the header's claim
// (the progress needs nothing better) and the end gives what really read, so a header that lies
// changes nothing the chart keeps, and the song is decoded once instead of once to count and once
// to stream. False when the file is not a PCM song (nothing has been sent then). Sets
// `*vorbisSegments` to the segments a Vorbis song was decoded in, 0 when it was read another way.
// Once `stop` is set the decode ends at its next piece, on every thread, and sends no end call.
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

// [SECTION] MP3 frames through libmpg123's parser

void initMpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// The ID3v2 tag at the start of a file, as far as it matters to finding the audio.
struct Id3v2Prefix {
    off_t fileBytes = 0;
    /// Bytes the tag takes (header, body, footer); 0 without a tag.
    off_t tagBytes = 0;
    /// The tag claims more than the file holds. mpg123 would skip it all and find nothing, yet
    /// the audio of such a file (a tag written with a wrong size) usually follows a short real tag.
    bool runsPastEnd() const { return tagBytes > fileBytes; }
};

Id3v2Prefix readId3v2Prefix(FILE* file) {
    Id3v2Prefix prefix;
    if (::fseeko(file, 0, SEEK_END) == 0) prefix.fileBytes = ::ftello(file);
    unsigned char h[10];
    if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(h, 1, sizeof h, file) != sizeof h ||
        std::memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) {
        ::fseeko(file, 0, SEEK_SET);
        return prefix;
    }
    const off_t body = (off_t(h[6]) << 21) | (off_t(h[7]) << 14) | (off_t(h[8]) << 7) | off_t(h[9]);
    const bool footer = (h[5] & 0x10) != 0;
    prefix.tagBytes = 10 + body + (footer ? 10 : 0);
    ::fseeko(file, 0, SEEK_SET);
    return prefix;
}

// mpg123 reads a header and a body per frame; through a stdio buffer that is a few large reads
// instead of two system calls for every frame. `base` hides the first bytes of the file from
// mpg123 (the header of an ID3v2 tag that claims more than the file holds).
struct BufferedFile {
    FILE* file = nullptr;
    off_t base = 0;
};
mpg123_ssize_t readBuffered(void* handle, void* buffer, size_t bytes) {
    FILE* file = static_cast<BufferedFile*>(handle)->file;
    const size_t got = std::fread(buffer, 1, bytes, file);
    return got == 0 && std::ferror(file) ? -1 : static_cast<mpg123_ssize_t>(got);
}
off_t seekBuffered(void* handle, off_t offset, int whence) {
    auto* f = static_cast<BufferedFile*>(handle);
    if (whence == SEEK_SET) offset += f->base;
    if (::fseeko(f->file, offset, whence) != 0) return -1;
    const off_t at = ::ftello(f->file);
    return at < 0 ? at : at - f->base;
}

struct FrameFormat {
    int rateHz = 0;
    int channels = 0;
    bool operator==(const FrameFormat&) const = default;
    bool operator<(const FrameFormat& o) const {
        return rateHz != o.rateHz ? rateHz < o.rateHz : channels < o.channels;
    }
};

struct Mpg123File {
    static constexpr size_t kReadBufferBytes = 64 * 1024;
    mpg123_handle* handle = nullptr;
    // glibc ignores the size given to setvbuf without a buffer and reads in blocks of 4 kB.
    std::unique_ptr<char[]> readBuffer{new char[kReadBufferBytes]};
    FILE* file = nullptr;
    BufferedFile source;
    Id3v2Prefix id3;
    bool open = false;
    /// Set when the last next() stopped on an error rather than at the end of the stream.
    bool readError = false;
    enum class InfoFrame { Parse, PassOn };
    /// With InfoFrame::PassOn the LAME/Xing info frame comes out of next() like any other frame,
    /// for a decoder that reads its gapless values; with Parse the parser keeps it to itself.
    explicit Mpg123File(const std::string& path, InfoFrame infoFrame = InfoFrame::Parse) {
        initMpg123();
        int err = MPG123_OK;
        handle = mpg123_new(nullptr, &err);
        if (!handle) return;
        mpg123_param(handle, MPG123_ADD_FLAGS,
                     MPG123_QUIET | (infoFrame == InfoFrame::PassOn ? MPG123_IGNORE_INFOFRAME : 0), 0.0);
        // A damaged file may hold long runs of junk between good frames: search on to the end.
        mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0);
        file = std::fopen(path.c_str(), "rb");
        if (!file) return;
        std::setvbuf(file, readBuffer.get(), _IOFBF, kReadBufferBytes);
        id3 = readId3v2Prefix(file);
        source.file = file;
        // Past the tag's own header mpg123 no longer sees a tag, and searches the bytes for frames.
        if (id3.runsPastEnd()) {
            source.base = 10;
            ::fseeko(file, source.base, SEEK_SET);
        }
        open = mpg123_replace_reader_handle(handle, readBuffered, seekBuffered, nullptr) == MPG123_OK &&
               mpg123_open_handle(handle, &source) == MPG123_OK;
    }
    ~Mpg123File() {
        if (!handle) return;
        if (open) mpg123_close(handle);
        mpg123_delete(handle);
        if (file) std::fclose(file);
    }
    Mpg123File(const Mpg123File&) = delete;
    Mpg123File& operator=(const Mpg123File&) = delete;
    /// The next frame parsed (not decoded); false at the end or where the stream cannot go on.
    bool next() {
        if (!open) return false;
        const int rc = mpg123_framebyframe_next(handle);
        readError = rc != MPG123_OK && rc != MPG123_NEW_FORMAT && rc != MPG123_DONE;
        return rc == MPG123_OK || rc == MPG123_NEW_FORMAT;
    }
    /// Samples per channel that gapless decoding cuts (encoder delay and end padding), as the
    /// info frame gives them; 0 without one. Known once the first frame has been parsed.
    long long gaplessTrim() {
        long delay = -1, padding = -1;
        double unused = 0;
        if (mpg123_getstate(handle, MPG123_ENC_DELAY, &delay, &unused) != MPG123_OK ||
            mpg123_getstate(handle, MPG123_ENC_PADDING, &padding, &unused) != MPG123_OK || delay < 0 ||
            padding < 0)
            return 0;
        return static_cast<long long>(delay) + padding;
    }
    /// Where the current frame starts in the file.
    off_t frameStart() const { return mpg123_framepos(handle) + source.base; }
    /// The current frame's format, or {} when it is not a Layer III frame.
    std::optional<FrameFormat> layer3Format() {
        mpg123_frameinfo info{};
        if (mpg123_info(handle, &info) != MPG123_OK || info.layer != 3) return std::nullopt;
        return FrameFormat{static_cast<int>(info.rate), info.mode == MPG123_M_MONO ? 1 : 2};
    }
};

// [SECTION] The start of an MP3

// A song's frames start right after its ID3v2 tag, give or take some junk: a file with no run of
// frames this far in is not a song, and is refused without parsing the rest (gigabytes, maybe,
// which the parser's resync reads byte by byte).
constexpr off_t kMp3StartSearchBytes = 1 << 20;

// Whether the first kMp3StartSearchBytes after the ID3v2 tag hold a run of kMinMp3Run Layer III
// frames of one format back to back. True, to leave it to the full parse, where that cannot be
// told (a tag that claims more than the file holds). `endedInWindow` (may be null) is set when the
// file ended inside the window: such a file is cheap to parse whole, and a short song may hold fewer
// frames than a run.
bool startHoldsMp3Run(const std::string& path, bool* endedInWindow = nullptr) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char h[10];
    off_t tagBytes = 0;
    if (std::fread(h, 1, sizeof h, file) == sizeof h && h[0] == 'I' && h[1] == 'D' && h[2] == '3' &&
        ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0) {
        const off_t body = (off_t(h[6]) << 21) | (off_t(h[7]) << 14) | (off_t(h[8]) << 7) | off_t(h[9]);
        tagBytes = 10 + body + ((h[5] & 0x10) != 0 ? 10 : 0);
    }
    if (::fseeko(file, tagBytes, SEEK_SET) != 0) {
        std::fclose(file);
        return tagBytes > 0;
    }
    initMpg123();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) {
        std::fclose(file);
        return true;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0.0);
    bool found = false;
    off_t fed = 0;
    if (mpg123_open_feed(mh) == MPG123_OK) {
        FrameFormat previous{};  // {} also stands for "not a song frame"
        off_t previousEnd = -1;
        int run = 0;
        unsigned char chunk[16 * 1024];
        while (!found) {
            int rc = mpg123_framebyframe_next(mh);
            if (rc == MPG123_NEED_MORE) {
                // Fed in small pieces: the search ends as soon as a run is found.
                const size_t want = static_cast<size_t>(std::min<off_t>(sizeof chunk, kMp3StartSearchBytes - fed));
                const size_t got = want > 0 ? std::fread(chunk, 1, want, file) : 0;
                if (got == 0 && std::feof(file) && endedInWindow) *endedInWindow = true;
                if (got == 0 || mpg123_feed(mh, chunk, got) != MPG123_OK) break;
                fed += static_cast<off_t>(got);
                continue;
            }
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
            mpg123_frameinfo info{};
            unsigned long header = 0;
            unsigned char* body = nullptr;
            size_t bodyBytes = 0;
            if (mpg123_info(mh, &info) != MPG123_OK || info.layer != 3 ||
                mpg123_framedata(mh, &header, &body, &bodyBytes) != MPG123_OK) {
                previous = {};
                continue;
            }
            const FrameFormat format{static_cast<int>(info.rate), info.mode == MPG123_M_MONO ? 1 : 2};
            const off_t frameStart = mpg123_framepos(mh);
            run = (previous == format && frameStart == previousEnd) ? run + 1 : 1;
            previous = format;
            previousEnd = frameStart + 4 + static_cast<off_t>(bodyBytes);
            found = run >= kMinMp3Run;
        }
    }
    std::fclose(file);
    if (fed == 0 && tagBytes > 0) found = true;  // the tag claims the whole file: the full parse says
    mpg123_delete(mh);
    return found;
}

}  // namespace

namespace {

// The MP3 half of probeAudioFile, for a file that libsndfile does not read as PCM.
AudioProbe probeMp3File(const std::string& path, const std::atomic<bool>* stop) {
    AudioProbe probe;
    // The parser takes bytes that merely look like frame headers (in junk, or in files that are
    // not audio at all) for frames. A real song is runs of Layer III frames back to back: a format
    // counts only once it has such a run, and the song is the format most of the file is in. The
    // stream later sends only that format's frames. A song too short for such a run counts when
    // its frames are all there is: back to back from the first byte after the tag to the end.
    struct FormatStats {
        long long samples = 0;
        int frames = 0;
        int longestRun = 0;
    };
    bool endedInWindow = false;
    if (!startHoldsMp3Run(path, &endedInWindow) && !endedInWindow) return probe;
    Mpg123File mp3(path);
    std::map<FrameFormat, FormatStats> stats;
    std::optional<FrameFormat> previous;
    off_t previousEnd = -1;
    off_t firstStart = -1;
    int run = 0;
    bool strayFrames = false;
    while (mp3.next()) {
        if (stop && stop->load(std::memory_order_relaxed)) return AudioProbe{};
        const std::optional<FrameFormat> format = mp3.layer3Format();
        const int spf = mpg123_spf(mp3.handle);
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (!format || spf <= 0 || mpg123_framedata(mp3.handle, &header, &body, &bodyBytes) != MPG123_OK) {
            previous.reset();
            strayFrames = true;
            continue;
        }
        const off_t start = mp3.frameStart();
        if (firstStart < 0) firstStart = start;
        const bool continues = previous == format && start == previousEnd;
        if (previous && !continues) strayFrames = true;
        run = continues ? run + 1 : 1;
        previous = format;
        previousEnd = start + 4 + static_cast<off_t>(bodyBytes);
        FormatStats& s = stats[*format];
        s.samples += spf;
        ++s.frames;
        s.longestRun = std::max(s.longestRun, run);
    }
    // A trailing ID3v1 tag is the only thing allowed after the last frame of a short song.
    constexpr off_t kId3v1Bytes = 128;
    const off_t audioStart = mp3.id3.runsPastEnd() ? 10 : mp3.id3.tagBytes;
    const bool wholeFileIsOneRun = stats.size() == 1 && !strayFrames && firstStart == audioStart &&
                                   previousEnd <= mp3.id3.fileBytes && mp3.id3.fileBytes - previousEnd <= kId3v1Bytes;
    for (const auto& [format, s] : stats) {
        const bool real = s.longestRun >= kMinMp3Run || (wholeFileIsOneRun && s.longestRun == s.frames);
        if (!real || s.samples <= probe.frames) continue;
        probe.frames = s.samples;
        probe.sampleRateHz = format.rateHz;
        probe.channels = format.channels;
    }
    // The game's decoder cuts what the info frame says was added, as music players do.
    if (probe.frames > 0) probe.frames = std::max(0LL, probe.frames - mp3.gaplessTrim());
    if (probe.frames > 0 && probe.sampleRateHz > 0) probe.kind = AudioProbe::Kind::Mp3;
    probe.claimedFrames = probe.frames;
    return probe;
}

}  // namespace

AudioProbe probeAudioFile(const std::string& path, const std::atomic<bool>* stop) {
    AudioProbe probe;
    if (!isNonEmptyRegularFile(path)) return probe;
    {
        SndFile snd(path);
        if (snd.isPcmCandidate()) {
            // Headers of damaged files claim more than is there: count what actually reads.
            snd.prepareRead();
            const long long frames = readPcmPieces(snd, [](const int16_t*, int) {}, stop);
            if (frames > 0) {
                probe.kind = AudioProbe::Kind::Pcm;
                probe.channels = snd.info.channels;
                probe.sampleRateHz = snd.info.samplerate;
                probe.frames = frames;
                probe.claimedFrames = snd.info.frames;
            }
            return probe;
        }
    }
    return probeMp3File(path, stop);
}

AudioProbe probeBeforeOnePass(const std::string& path) {
    if (!isNonEmptyRegularFile(path)) return {};
    {
        SndFile snd(path);
        if (snd.isPcmCandidate()) {
            AudioProbe pcm;
            pcm.kind = AudioProbe::Kind::Pcm;
            return pcm;
        }
    }
    return probeMp3File(path, nullptr);
}

bool fileStartHoldsAudio(const std::string& path) {
    if (!isNonEmptyRegularFile(path)) return false;
    {
        SndFile snd(path);
        if (snd.isPcmCandidate()) return true;
    }
    bool endedInWindow = false;
    if (startHoldsMp3Run(path, &endedInWindow)) return true;
    return endedInWindow && probeAudioFile(path).kind != AudioProbe::Kind::None;
}

DesktopHost::DesktopHost(EntryPoints& sink) : sink_(sink) {}

// Quitting must not wait for a whole song to decode: the decode stops at its next piece.
DesktopHost::~DesktopHost() { cancelDecode(); }

void DesktopHost::startDecode(const std::string& audioPath) {
    waitForDecode();
    stopRequested_.store(false, std::memory_order_release);
    decodeThread_ = std::thread([this, audioPath] {
        decodingThread_.store(std::this_thread::get_id(), std::memory_order_release);
        decodeNow(audioPath);
    });
}

bool DesktopHost::onDecodingThread() const {
    // Only the thread that owns the host touches decodeThread_; the decoding thread knows itself.
    return decodingThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void DesktopHost::cancelDecode() {
    stopRequested_.store(true, std::memory_order_release);
    // A sink that holds audio in flight lets go of the decoding thread before it is joined.
    sink_.onDecodeStopping();
    // From an entry point on the decoding thread the stop is only asked for; the loop ends it.
    if (onDecodingThread()) return;
    waitForDecode();
    sink_.onDecodeStopped();
}

void DesktopHost::waitForDecode() {
    if (onDecodingThread() || !decodeThread_.joinable()) return;
    decodeThread_.join();
    decodingThread_.store(std::thread::id(), std::memory_order_release);
}

bool DesktopHost::streamPcm(const std::string& audioPath, long long* framesSent) {
    SndFile snd(audioPath);
    if (!snd.isPcmCandidate()) {
        vexa::logWarning("DesktopHost: cannot reopen %s", audioPath.c_str());
        return !stopping();
    }
    snd.prepareRead();
    *framesSent = readPcmPieces(
        snd, [this](const int16_t* data, int bytes) { sink_.processAudioData(data, bytes); }, &stopRequested_);
    if (sf_error(snd.file) != SF_ERR_NO_ERROR)
        vexa::logWarning("DesktopHost: read error in %s: %s", audioPath.c_str(), sf_strerror(snd.file));
    return !stopping();
}

bool DesktopHost::streamMp3(const std::string& audioPath, const AudioProbe& probe, long long* framesSent,
                            long long* bytesSkipped) {
    // The info frame goes first, so the decoder knows what to cut and the chart's times are those
    // of the music the player hears.
    Mpg123File mp3(audioPath, Mpg123File::InfoFrame::PassOn);
    if (!mp3.open) vexa::logWarning("DesktopHost: cannot reopen %s", audioPath.c_str());
    const FrameFormat songFormat{probe.sampleRateHz, probe.channels};
    std::vector<unsigned char> frame;
    off_t expectedStart = -1;
    while (mp3.next()) {
        if (stopping()) return false;
        if (mp3.layer3Format() != songFormat) continue;
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (mpg123_framedata(mp3.handle, &header, &body, &bodyBytes) != MPG123_OK) {
            vexa::logWarning("DesktopHost: %s: a frame cannot be read: %s", audioPath.c_str(), mpg123_strerror(mp3.handle));
            break;
        }
        const off_t start = mp3.frameStart();
        if (expectedStart >= 0 && start > expectedStart) *bytesSkipped += start - expectedStart;
        expectedStart = start + 4 + static_cast<off_t>(bodyBytes);
        frame.resize(4 + bodyBytes);
        frame[0] = static_cast<unsigned char>(header >> 24);
        frame[1] = static_cast<unsigned char>(header >> 16);
        frame[2] = static_cast<unsigned char>(header >> 8);
        frame[3] = static_cast<unsigned char>(header);
        if (bodyBytes) std::copy(body, body + bodyBytes, frame.begin() + 4);
        sink_.processEncodedMP3Data(frame.data(), static_cast<int>(frame.size()));
        const int spf = mpg123_spf(mp3.handle);
        if (spf > 0) *framesSent += spf;
    }
    if (mp3.readError)
        vexa::logWarning("DesktopHost: read error in %s: %s", audioPath.c_str(), mpg123_strerror(mp3.handle));
    return !stopping();
}

void DesktopHost::decodeNow(const std::string& audioPath) {
    // A sink that takes the length at the end gets a PCM song in one pass; a file that libsndfile
    // does not read as PCM is then not opened with it again. A probe made ahead says which.
    vorbisSegments_.store(0, std::memory_order_relaxed);
    std::optional<AudioProbe> found;
    bool pcmRuledOut = false;
    if (sink_.takesLengthAtEnd() && isNonEmptyRegularFile(audioPath)) {
        if (probeAhead_ && probeAhead_->path() == audioPath) {
            const AudioProbe ahead = probeAhead_->take();
            if (ahead.kind != AudioProbe::Kind::Pcm) found = ahead;
        }
        int segments = 0;
        const bool streamed = !found && streamPcmInOnePass(audioPath, sink_, vorbisThreads_, stopRequested_, &segments);
        vorbisSegments_.store(segments, std::memory_order_relaxed);
        if (streamed) return;
        pcmRuledOut = true;
    }
    if (!found) found = pcmRuledOut ? probeMp3File(audioPath, &stopRequested_) : probeAudioFile(audioPath, &stopRequested_);
    const AudioProbe& probe = *found;
    if (stopping()) return;
    if (probe.kind == AudioProbe::Kind::None) {
        sink_.onDecodeError();
        return;
    }
    sink_.onDecodeStarted(probe.channels, probe.sampleRateHz, static_cast<float>(probe.durationSec()));
    long long framesSent = 0;
    long long bytesSkipped = 0;
    const bool whole = probe.kind == AudioProbe::Kind::Pcm ? streamPcm(audioPath, &framesSent)
                                                           : streamMp3(audioPath, probe, &framesSent, &bytesSkipped);
    // A stopped decode ends without an end call: whoever stopped it has moved on.
    if (!whole) return;
    if (framesSent == 0) {
        // Nothing usable reached the game (the file changed or went away since the first pass).
        sink_.onDecodeError();
        return;
    }
    const double rate = probe.sampleRateHz;
    const double claimedSec = static_cast<double>(std::max(probe.claimedFrames, probe.frames)) / rate;
    if (framesSent < probe.claimedFrames || bytesSkipped > 0) {
        // The chart is made of what decodes; say how much of the song that is.
        const std::string skipped = bytesSkipped > 0 ? ", " + std::to_string(bytesSkipped) + " bytes skipped" : "";
        vexa::logWarning("DesktopHost: %s is damaged: the chart covers %.1f s of its %.1f s%s", audioPath.c_str(),
                  static_cast<double>(framesSent) / rate, claimedSec, skipped.c_str());
    }
    sink_.onDecodeFinished();
}

// [SECTION] Host calls that later work fills in

// The lists come from the music library the program scans (MusicLibrary::current()).
std::string DesktopHost::getSongListJSON(const std::string& keyword) {
    MusicLibrary* library = MusicLibrary::current();
    return library ? library->songListJSON(keyword) : "[]";
}
std::string DesktopHost::getAllArtist(const std::string& keyword) {
    MusicLibrary* library = MusicLibrary::current();
    return library ? library->artistListJSON(keyword) : "[]";
}
void DesktopHost::search() {}  // no picker yet: songs come from the command line
void DesktopHost::loadAd() {}  // no ads on desktop

std::string DesktopHost::getUUID() {
    return readOrMakeDeviceId(vexa::FileUtils::getInstance()->getWritablePath() + "device-id");
}

std::string DesktopHost::showNativeAlert(const std::string& title, const std::string& message,
                                         const std::string& cancelTitle, const std::string& returnTitle,
                                         const std::string& otherTitle) {
    NativeDialogPresenter* presenter = NativeDialogPresenter::current();
    if (!presenter) {
        vexa::logWarning("nativeAlert: no dialog presenter installed; \"%s\" is not shown", title.c_str());
        return {};
    }
    return presenter->present(title, message, cancelTitle, returnTitle, otherTitle);
}

}  // namespace vexatune
