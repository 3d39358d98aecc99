// Charting one difficulty of a 4-minute 44.1 kHz stereo MP3 with vexatune-chart, against decoding
// the same file alone with libmpg123. Target: within 1.15 x.
#include <mpg123.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"

namespace {

/// Decodes the whole file to 16-bit PCM and throws it away; seconds taken.
double decodeAlone(const std::string& path, long long* samplesOut) {
    const auto start = std::chrono::steady_clock::now();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long long samples = 0;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        int rc;
        while ((rc = mpg123_read(mh, buffer.data(), buffer.size(), &done)) == MPG123_OK || rc == MPG123_NEW_FORMAT)
            samples += static_cast<long long>(done / 2);
        samples += static_cast<long long>(done / 2);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    *samplesOut = samples;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    mpg123_init();
    const std::string song = bench::makeSong(4, 1);
    if (song.empty()) {
        std::fprintf(stderr, "cannot make the test song (is lame installed?)\n");
        return 1;
    }
    const std::string out = bench::freshDir("chart-vs-decode");
    std::printf("song: %s (4 min, 44.1 kHz stereo, 128 kbit/s)\n", song.c_str());
    const char* names[] = {"easy", "normal", "hard", "crazy"};
    constexpr int kRounds = 7;
    std::vector<double> decode;
    std::vector<std::vector<double>> chart(4);
    long long samples = 0;
    for (int round = 0; round < kRounds; ++round) {
        decode.push_back(decodeAlone(song, &samples));
        for (int d = 0; d < 4; ++d) {
            const auto r = bench::run({bench::chartTool(), "--jobs", "1", "--quiet", "--difficulty", names[d],
                                       "--out", out + "/chart", song});
            if (r.status != 0) {
                std::fprintf(stderr, "vexatune-chart failed on %s\n", song.c_str());
                return 1;
            }
            chart[d].push_back(r.seconds);
        }
    }
    // Medians, and the fastest runs beside them: on a shared machine the minimum is the run least
    // disturbed by other work.
    const double decodeSec = bench::median(decode), decodeMin = bench::fastest(decode);
    std::printf("decode alone with libmpg123: median %.3f s, fastest %.3f s (%lld samples), %d rounds\n", decodeSec,
                decodeMin, samples, kRounds);
    double worst = 0;
    for (int d = 0; d < 4; ++d) {
        const double sec = bench::median(chart[d]), min = bench::fastest(chart[d]);
        worst = std::max(worst, sec / decodeSec);
        std::printf("chart %-6s: median %.3f s ratio %.3f x; fastest %.3f s ratio %.3f x\n", names[d], sec,
                    sec / decodeSec, min, min / decodeMin);
    }
    std::printf("RESULT chart one difficulty / decode alone: %.3f x at worst, medians (target 1.15 x)\n", worst);
    return 0;
}
