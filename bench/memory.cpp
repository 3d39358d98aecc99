// Peak memory of the worker process that charts a 40-minute song against one that charts a
// 4-minute song. Target: within 1.1 x (memory flat in the song's length).
#include <cstdio>

#include "bench_support.h"

int main() {
    const std::string shortSong = bench::makeSong(4, 1);
    std::printf("making the 40-minute song once (cached in %s)...\n", bench::workDir().c_str());
    std::fflush(stdout);
    const std::string longSong = bench::makeSong(40, 2);
    if (shortSong.empty() || longSong.empty()) return 1;
    const std::string data = bench::freshDir("memory");
    const char* names[] = {"easy", "normal", "hard", "crazy"};
    double worst = 0;
    for (int d = 0; d < 4; ++d) {
        // The worker is the process that holds the analysis; run it directly to read its own peak.
        auto peakKb = [&](const std::string& song, const char* title) {
            const auto r = bench::run({bench::chartTool(), "--worker", song, std::to_string(d), title, "bench", data, ""});
            return r.status == 0 ? r.usage.ru_maxrss : -1L;
        };
        const long shortKb = peakKb(shortSong, "short"), longKb = peakKb(longSong, "long");
        if (shortKb <= 0 || longKb <= 0) {
            std::fprintf(stderr, "a worker failed\n");
            return 1;
        }
        const double ratio = double(longKb) / shortKb;
        worst = std::max(worst, ratio);
        std::printf("%-6s: 4 min %.1f MB, 40 min %.1f MB, ratio %.3f x\n", names[d], shortKb / 1024.0, longKb / 1024.0,
                    ratio);
    }
    std::printf("RESULT peak memory 40 min / 4 min: %.3f x at worst (target 1.1 x)\n", worst);
    return 0;
}
