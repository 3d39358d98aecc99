// Endless mode played by the autoplay, headless, for half an hour and for four hours of play, each in
// a process of its own: wall time, peak memory and the stage's node count at the end, side by side.
// Target: four hours cost at most 9 x the wall time of half an hour, with the same node count and
// memory. `bench-endless [VEXATUNE]` measures another build of the game (default: the one beside it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 60;

struct Run {
    double hours = 0;
    double wallSec = 0;
    long peakRssKb = 0;
    std::size_t nodes = 0, barLines = 0, notes = 0;
    bool ok = false;
};

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Run play(const std::string& game, double hours, const std::filesystem::path& work) {
    Run run;
    run.hours = hours;
    const long frames = static_cast<long>(hours * 3600 * kFramesPerSecond);
    const std::filesystem::path data = work / ("data-" + std::to_string(frames));
    const std::filesystem::path dump = work / ("scene-" + std::to_string(frames) + ".json");
    const std::filesystem::path script = work / ("script-" + std::to_string(frames) + ".jsonl");
    std::filesystem::create_directories(data);
    // The scene as it stands a second before the run stops (the program's clock drifts by a few
    // frames over hours of sixtieths of a second).
    std::ofstream(script) << "{\"t\":" << static_cast<double>(frames - kFramesPerSecond) / kFramesPerSecond << ",\"dump\":\"" << dump.string()
                          << "\"}\n";
    const std::vector<std::string> args{game, "--headless", "--data-dir", data.string(), "--play-endless", "--autoplay",
                                        "--frames", std::to_string(frames), "--script", script.string()};

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakRssKb = usage.ru_maxrss;
    const std::string scene = readFile(dump);
    run.nodes = occurrences(scene, "\"type\":");
    run.barLines = occurrences(scene, "\"type\":\"BarLineSprite\"");
    run.notes = occurrences(scene, "\"type\":\"NoteSprite\"");
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && occurrences(scene, "\"type\":\"StageScene\"") == 1;
    if (!run.ok) std::printf("the %.1f h run failed (exit status %d, %zu bytes of scene)\n", hours, status, scene.size());
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string game = argc > 1 ? argv[1] : (std::filesystem::canonical("/proc/self/exe").parent_path() / "vexatune").string();
    char pattern[] = "/tmp/vexatune-bench-endless-XXXXXX";
    const std::filesystem::path work = ::mkdtemp(pattern);
    std::printf("%s\n", game.c_str());
    const Run half = play(game, 0.5, work);
    const Run four = play(game, 4.0, work);
    std::filesystem::remove_all(work);
    if (!half.ok || !four.ok) return 1;
    std::printf("%-12s %10s %14s %8s %10s %8s\n", "play time", "wall (s)", "peak RSS (MB)", "nodes", "bar lines", "notes");
    for (const Run& r : {half, four})
        std::printf("%-12s %10.2f %14.1f %8zu %10zu %8zu\n", r.hours == 0.5 ? "0.5 h" : "4 h", r.wallSec, r.peakRssKb / 1024.0,
                    r.nodes, r.barLines, r.notes);
    std::printf("RESULT endless autoplay, 4 h against 0.5 h of play: %.2f x the wall time (target 9 x at most), "
                "%.2f x the peak memory, %zu against %zu nodes\n",
                four.wallSec / half.wallSec, static_cast<double>(four.peakRssKb) / half.peakRssKb, four.nodes, half.nodes);
    return 0;
}
