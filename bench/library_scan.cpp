// Scanning a music folder of 2,000 small tagged MP3s: the first scan (every file read), then a
// rescan with nothing changed (each file only looked up by time and size). Target: the rescan
// under 5 % of the first scan.
#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "platform/music_library/music_library.h"
#include "tagged_folder.h"

namespace {

double secondsOf(vexatune::MusicLibrary& library, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    library.scan(folder);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr int kSongs = 2000;
    constexpr int kRounds = 3;
    const std::string folder = bench::makeTaggedFolder("library-scan-music", kSongs);
    if (folder.empty()) return 1;
    std::vector<double> first, rescan;
    for (int round = 0; round < kRounds; ++round) {
        const std::string data = bench::freshDir("library-scan-data");
        vexatune::MusicLibrary library(data);
        if (!library.open()) return 1;
        first.push_back(secondsOf(library, folder));
        if (library.lastScanStats().read != kSongs) return 1;
        rescan.push_back(secondsOf(library, folder));
        if (library.lastScanStats().unchanged != kSongs) return 1;
    }
    const double firstSec = bench::median(first), rescanSec = bench::median(rescan);
    std::printf("%d songs\nfirst scan: %.3f s (%.0f files/s)\nrescan:     %.3f s (%.0f files/s)\n", kSongs, firstSec,
                kSongs / firstSec, rescanSec, kSongs / rescanSec);
    std::printf("RESULT rescan / first scan: %.1f %% (target under 5 %%)\n", 100.0 * rescanSec / firstSec);
    return 0;
}
