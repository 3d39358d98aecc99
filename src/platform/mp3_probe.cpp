#include "platform/mp3_probe.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/mpg123_file.h"

namespace vexatune {

namespace {

// Frames back to back that make a file MP3: a tenth of a second or more at any rate.
constexpr int kMinMp3Run = 8;

// A song's frames start right after its ID3v2 tag, give or take some junk: a file with no run of
// frames this far in is not a song, and is refused without parsing the rest (gigabytes, maybe,
// which the parser's resync reads byte by byte).
constexpr off_t kMp3StartSearchBytes = 1 << 20;

}  // namespace

bool startHoldsMp3Run(const std::string& path, bool* endedInWindow) {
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

}  // namespace vexatune
