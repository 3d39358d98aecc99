// A headless start of the game over a music folder holding one song with an absurd tag (a
// 1,000,000-letter title, a 1 MB artist, a 10 MB title in an MP3 and in a FLAC), against the same start over a song with
// ordinary tags: peak memory and wall time. Target: each within 1.1 x of the ordinary start.
//
// The start goes to the songs tab, so the scan stores the song and its row is drawn. The child
// runs under an 8 GB address-space limit, so a tag that still blows up fails instead of taking the
// machine down.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "bench_support.h"
#include "library/support/music_folder.h"

namespace {

std::string gameBinary() { return (bench::binDir() / "vexatune").string(); }

/// Taps through the title to the songs tab, waits for the scan and its rows, then quits.
std::string writeScript(const std::string& dir) {
    const std::string path = dir + "/start.jsonl";
    std::ofstream out(path);
    auto tap = [&](double t, int x, int y) {
        out << "{\"t\":" << t << ",\"touch\":\"began\",\"id\":0,\"x\":" << x << ",\"y\":" << y << "}\n";
        out << "{\"t\":" << t + 0.05 << ",\"touch\":\"ended\",\"id\":0}\n";
    };
    tap(7.5, 320, 700);
    tap(9.5, 400, 994);
    out << "{\"t\":11.5,\"quit\":true}\n";
    return path;
}

const char* const kCaseNames[] = {"ordinary tags", "1,000,000-letter title", "1 MB artist", "10 MB title",
                                  "10 MB title, FLAC"};
constexpr int kCases = 5;
constexpr int kRounds = 5;

struct ProcessSummary {
    int status;
    double seconds;
};

/// The song of case `i`: the tags are megabytes, so they are only ever made in the child that
/// writes the files (a child's peak memory counts what its parent held when it was spawned).
vexatune::testing::SongTags tagsOf(int i) {
    const std::string title = "Night Drive", artist = "The Band", album = "Late Hours";
    switch (i) {
        case 1: return {std::string(1000000, 'a'), artist, album, ""};
        case 2: return {title, std::string(1 << 20, 'b'), album, ""};
        case 3:
        case 4: return {std::string(10 << 20, 'c'), artist, album, ""};
        default: return {title, artist, album, ""};
    }
}

bool writeSongs(const std::string& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; i < kCases; ++i) {
            const std::string music = work + "/music-" + std::to_string(i);
            std::filesystem::create_directories(music);
            const bool written = i == 4 ? vexatune::testing::writeTaggedFlac(music + "/song.flac", tagsOf(i))
                                        : vexatune::testing::writeTaggedMp3(music + "/song.mp3", tagsOf(i));
            if (!written) ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    const std::string work = bench::freshDir("long-tags");
    if (!writeSongs(work)) {
        std::fprintf(stderr, "cannot write the songs\n");
        return 1;
    }
    const std::string script = writeScript(work);
    // The limit is inherited by the children; the benchmark itself stays far below it.
    rlimit limit{8ull << 30, 8ull << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    double worstMemory = 0, worstTime = 0;
    long ordinaryKb = 0;
    double ordinarySec = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::string music = work + "/music-" + std::to_string(i), data = music + "-data";
        // The fastest of a few starts, each on a fresh data directory (so each scans the song).
        long kb = 0;
        int status = 0;
        std::vector<double> seconds;
        for (int round = 0; round < kRounds; ++round) {
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            const auto r = bench::run({gameBinary(), "--headless", "--data-dir", data, "--music-dir", music, "--script",
                                       script, "--frames", std::to_string(60 * 12)});
            kb = std::max(kb, r.usage.ru_maxrss);
            status = std::max(status, r.status);
            seconds.push_back(r.seconds);
        }
        const auto r = ProcessSummary{status, bench::fastest(seconds)};
        const auto indexBytes = std::filesystem::exists(data + "/music-library.sqlite")
                                    ? std::filesystem::file_size(data + "/music-library.sqlite")
                                    : 0;
        std::printf("%-24s exit %d, %7.1f MB peak, %6.2f s, index %8.1f kB\n", kCaseNames[i], r.status, kb / 1024.0,
                    r.seconds, indexBytes / 1024.0);
        std::fflush(stdout);
        if (i == 0) {
            ordinaryKb = kb;
            ordinarySec = r.seconds;
            continue;
        }
        if (r.status != 0) worstMemory = worstTime = 1e9;
        worstMemory = std::max(worstMemory, double(kb) / ordinaryKb);
        worstTime = std::max(worstTime, r.seconds / ordinarySec);
    }
    std::printf("RESULT peak memory, absurd tag / ordinary: %.3f x at worst (target 1.1 x)\n", worstMemory);
    std::printf("RESULT wall time, absurd tag / ordinary: %.3f x at worst (target 1.1 x)\n", worstTime);
    return 0;
}
