#include "platform/desktop_host.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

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

struct SndFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    explicit SndFile(const std::string& path) { file = sf_open(path.c_str(), SFM_READ, &info); }
    ~SndFile() {
        if (file) sf_close(file);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    bool isPcmCandidate() const {
        return file && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && info.channels > 0 &&
               info.channels <= kMaxChannels && info.samplerate > 0;
    }
    void prepareRead() {
        // Float files scale to the full 16-bit range instead of clipping at +-1 LSB.
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    }
};

// Reads whole pieces of kPcmPieceFrames (only the last may be shorter) and hands each to `emit`.
// Returns the sample frames read; stops at the end or at the first read that yields nothing.
template <class Emit>
long long readPcmPieces(SndFile& snd, Emit&& emit) {
    const int channels = snd.info.channels;
    std::vector<int16_t> piece(static_cast<size_t>(DesktopHost::kPcmPieceFrames) * channels);
    long long total = 0;
    for (;;) {
        sf_count_t filled = 0;
        while (filled < DesktopHost::kPcmPieceFrames) {
            const sf_count_t got = sf_readf_short(snd.file, piece.data() + filled * channels,
                                                  DesktopHost::kPcmPieceFrames - filled);
            if (got <= 0) break;
            filled += got;
        }
        if (filled == 0) break;
        emit(piece.data(), static_cast<int>(filled * channels * sizeof(int16_t)));
        total += filled;
        if (filled < DesktopHost::kPcmPieceFrames) break;
    }
    return total;
}

// [SECTION] PCM in one pass

// For a sink that takes the song's true length at the end: the start gives the header's claim
// (the progress needs nothing better) and the end gives what really read, so a header that lies
// changes nothing the chart keeps, and the song is decoded once instead of once to count and once
// to stream. False when the file is not a PCM song (nothing has been sent then).
bool streamPcmInOnePass(const std::string& path, EntryPoints& sink) {
    SndFile snd(path);
    if (!snd.isPcmCandidate()) return false;
    snd.prepareRead();
    const double claimedSec = snd.info.frames > 0 ? double(snd.info.frames) / snd.info.samplerate : 0.0;
    sink.onDecodeStarted(snd.info.channels, snd.info.samplerate, static_cast<float>(claimedSec));
    const long long frames =
        readPcmPieces(snd, [&sink](const int16_t* data, int bytes) { sink.processAudioData(data, bytes); });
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

// mpg123 reads a header and a body per frame; through a stdio buffer that is a few large reads
// instead of two system calls for every frame.
mpg123_ssize_t readBuffered(void* handle, void* buffer, size_t bytes) {
    const size_t got = std::fread(buffer, 1, bytes, static_cast<FILE*>(handle));
    return got == 0 && std::ferror(static_cast<FILE*>(handle)) ? -1 : static_cast<mpg123_ssize_t>(got);
}
off_t seekBuffered(void* handle, off_t offset, int whence) {
    FILE* file = static_cast<FILE*>(handle);
    if (::fseeko(file, offset, whence) != 0) return -1;
    return ::ftello(file);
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
    FILE* file = nullptr;
    bool open = false;
    explicit Mpg123File(const std::string& path) {
        initMpg123();
        int err = MPG123_OK;
        handle = mpg123_new(nullptr, &err);
        if (!handle) return;
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // A damaged file may hold long runs of junk between good frames: search on to the end.
        mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0);
        file = std::fopen(path.c_str(), "rb");
        if (!file) return;
        std::setvbuf(file, nullptr, _IOFBF, kReadBufferBytes);
        open = mpg123_replace_reader_handle(handle, readBuffered, seekBuffered, nullptr) == MPG123_OK &&
               mpg123_open_handle(handle, file) == MPG123_OK;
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
        return rc == MPG123_OK || rc == MPG123_NEW_FORMAT;
    }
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
// told (a tag that claims more than the file holds).
bool startHoldsMp3Run(const std::string& path) {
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

AudioProbe probeAudioFile(const std::string& path) {
    AudioProbe probe;
    if (!isNonEmptyRegularFile(path)) return probe;
    {
        SndFile snd(path);
        if (snd.isPcmCandidate()) {
            // Headers of damaged files claim more than is there: count what actually reads.
            snd.prepareRead();
            const long long frames = readPcmPieces(snd, [](const int16_t*, int) {});
            if (frames > 0) {
                probe.kind = AudioProbe::Kind::Pcm;
                probe.channels = snd.info.channels;
                probe.sampleRateHz = snd.info.samplerate;
                probe.frames = frames;
            }
            return probe;
        }
    }
    // The parser takes bytes that merely look like frame headers (in junk, or in files that are
    // not audio at all) for frames. A real song is runs of Layer III frames back to back: a format
    // counts only once it has such a run, and the song is the format most of the file is in. The
    // stream later sends only that format's frames.
    struct FormatStats {
        long long samples = 0;
        int longestRun = 0;
    };
    Mpg123File mp3(path);
    std::map<FrameFormat, FormatStats> stats;
    std::optional<FrameFormat> previous;
    off_t previousEnd = -1;
    int run = 0;
    if (!startHoldsMp3Run(path)) return probe;
    while (mp3.next()) {
        const std::optional<FrameFormat> format = mp3.layer3Format();
        const int spf = mpg123_spf(mp3.handle);
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (!format || spf <= 0 || mpg123_framedata(mp3.handle, &header, &body, &bodyBytes) != MPG123_OK) {
            previous.reset();
            continue;
        }
        const off_t start = mpg123_framepos(mp3.handle);
        run = (previous == format && start == previousEnd) ? run + 1 : 1;
        previous = format;
        previousEnd = start + 4 + static_cast<off_t>(bodyBytes);
        FormatStats& s = stats[*format];
        s.samples += spf;
        s.longestRun = std::max(s.longestRun, run);
    }
    for (const auto& [format, s] : stats) {
        if (s.longestRun < kMinMp3Run || s.samples <= probe.frames) continue;
        probe.frames = s.samples;
        probe.sampleRateHz = format.rateHz;
        probe.channels = format.channels;
    }
    if (probe.frames > 0 && probe.sampleRateHz > 0) probe.kind = AudioProbe::Kind::Mp3;
    return probe;
}

bool fileStartHoldsAudio(const std::string& path) {
    if (!isNonEmptyRegularFile(path)) return false;
    {
        SndFile snd(path);
        if (snd.isPcmCandidate()) return true;
    }
    return startHoldsMp3Run(path);
}

DesktopHost::DesktopHost(EntryPoints& sink) : sink_(sink) {}

DesktopHost::~DesktopHost() { waitForDecode(); }

void DesktopHost::startDecode(const std::string& audioPath) {
    waitForDecode();
    decodeThread_ = std::thread([this, audioPath] { decodeNow(audioPath); });
}

void DesktopHost::waitForDecode() {
    if (decodeThread_.joinable()) decodeThread_.join();
}

void DesktopHost::decodeNow(const std::string& audioPath) {
    if (sink_.takesLengthAtEnd() && isNonEmptyRegularFile(audioPath) && streamPcmInOnePass(audioPath, sink_)) return;
    const AudioProbe probe = probeAudioFile(audioPath);
    if (probe.kind == AudioProbe::Kind::None) {
        sink_.onDecodeError();
        return;
    }
    sink_.onDecodeStarted(probe.channels, probe.sampleRateHz, static_cast<float>(probe.durationSec()));
    if (probe.kind == AudioProbe::Kind::Pcm) {
        SndFile snd(audioPath);
        if (snd.isPcmCandidate()) {
            snd.prepareRead();
            readPcmPieces(snd, [this](const int16_t* data, int bytes) { sink_.processAudioData(data, bytes); });
        }
    } else {
        Mpg123File mp3(audioPath);
        const FrameFormat songFormat{probe.sampleRateHz, probe.channels};
        std::vector<unsigned char> frame;
        while (mp3.next()) {
            if (mp3.layer3Format() != songFormat) continue;
            unsigned long header = 0;
            unsigned char* body = nullptr;
            size_t bodyBytes = 0;
            if (mpg123_framedata(mp3.handle, &header, &body, &bodyBytes) != MPG123_OK) break;
            frame.resize(4 + bodyBytes);
            frame[0] = static_cast<unsigned char>(header >> 24);
            frame[1] = static_cast<unsigned char>(header >> 16);
            frame[2] = static_cast<unsigned char>(header >> 8);
            frame[3] = static_cast<unsigned char>(header);
            if (bodyBytes) std::copy(body, body + bodyBytes, frame.begin() + 4);
            sink_.processEncodedMP3Data(frame.data(), static_cast<int>(frame.size()));
        }
    }
    sink_.onDecodeFinished();
}

// [SECTION] Host calls that later work fills in

std::string DesktopHost::getSongListJSON(const std::string&) { return "[]"; }  // no music library yet
std::string DesktopHost::getAllArtist(const std::string&) { return "[]"; }
void DesktopHost::search() {}  // no picker yet: songs come from the command line
void DesktopHost::loadAd() {}  // no ads on desktop

std::string DesktopHost::getUUID() {
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "device-id";
    std::string id = files->getStringFromFile(path);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (id.size() == 36) return id;

    std::random_device rd;
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    id = text;
    files->writeStringToFile(id + "\n", path);
    return id;
}

std::string DesktopHost::showNativeAlert(const std::string& title, const std::string& message,
                                         const std::string&, const std::string&, const std::string&) {
    // No dialog yet on desktop: the line in the log is the whole of it.
    vexa::log("nativeAlert showing %s", (title + ": " + message).c_str());
    return "alert-" + std::to_string(alertCount_.fetch_add(1) + 1);
}

}  // namespace vexatune
