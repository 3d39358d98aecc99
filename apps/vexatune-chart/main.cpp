// vexatune-chart: charts songs from the command line into the chart files the game reads.
//
// When several charts are asked for, every chart (one song at one difficulty) runs in a worker
// process of its own: the analysis keeps its state in the game's singletons, and a song that brings
// a decoder down takes only its worker with it. The parent schedules the workers, draws the progress
// bar and prints the summaries. A single chart runs in this process instead, with no worker to start,
// and reports a crash or a stall the way a worker's parent would.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <condition_variable>
#include <vector>

#include "chart_job.h"
#include "engine/core/log.h"
#include "platform/audio_tags.h"

extern char** environ;

namespace vexatune {
namespace {

constexpr int kExitCharted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
// A worker reports every percent of its song; one silent this long is stuck and is stopped.
constexpr auto kWorkerSilenceLimit = std::chrono::seconds(120);

const char* const kUsage =
    "usage: vexatune-chart [options] FILE...\n"
    "Charts each song into the chart file the game finds for it.\n"
    "\n"
    "  --difficulty D   easy|normal|hard|crazy|0|1|2|3|all (default all)\n"
    "  --title TEXT     the song's title (default: its tag, else the file name)\n"
    "  --artist TEXT    the song's artist (default: its tag, else none)\n"
    "  --data-dir DIR   the game's writable directory to chart into\n"
    "                   (default $VEXATUNE_DATA_DIR, else $XDG_DATA_HOME/vexatune)\n"
    "  --out FILE       one song, one difficulty: write exactly this chart file\n"
    "  --jobs N         charts made at once, in worker processes (default: all cores)\n"
    "  --quiet          no progress bar and no summaries, only failures\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 every song charted, 1 some failed (the others are charted), 2 usage error.\n";

struct Options {
    std::vector<GameDifficulty> difficulties;
    std::optional<std::string> title, artist;
    std::string dataDir, outPath;
    int jobs = 0;
    bool quiet = false;
    std::vector<std::string> files;
};

std::optional<std::vector<GameDifficulty>> parseDifficulty(const std::string& text) {
    static const std::pair<const char*, GameDifficulty> kNames[] = {
        {"easy", GameDifficultyEasy}, {"normal", GameDifficultyNormal}, {"hard", GameDifficultyHard},
        {"crazy", GameDifficultyCrazy}, {"0", GameDifficultyEasy},      {"1", GameDifficultyNormal},
        {"2", GameDifficultyHard},      {"3", GameDifficultyCrazy}};
    if (text == "all")
        return std::vector<GameDifficulty>{GameDifficultyEasy, GameDifficultyNormal, GameDifficultyHard,
                                           GameDifficultyCrazy};
    for (const auto& [name, value] : kNames)
        if (text == name) return std::vector<GameDifficulty>{value};
    return std::nullopt;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "vexatune-chart: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

/// Parses argv into `options`; returns an exit status when the program should stop now.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    options.difficulties = *parseDifficulty("all");
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitCharted;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        static const char* const kWithValue[] = {"--difficulty", "--title", "--artist", "--data-dir", "--out",
                                                 "--jobs"};
        bool known = false;
        for (const char* k : kWithValue) known = known || name == k;
        if (!known) return usageError("unknown option " + arg);
        if (!hasValue) {
            if (i + 1 >= argc) return usageError(name + " needs a value");
            value = argv[++i];
        }
        if (name == "--difficulty") {
            auto parsed = parseDifficulty(value);
            if (!parsed) return usageError("unknown difficulty '" + value + "'");
            options.difficulties = *parsed;
        } else if (name == "--title") {
            options.title = value;
        } else if (name == "--artist") {
            options.artist = value;
        } else if (name == "--data-dir") {
            if (value.empty()) return usageError("--data-dir needs a directory");
            options.dataDir = value;
        } else if (name == "--out") {
            if (value.empty()) return usageError("--out needs a file name");
            options.outPath = value;
        } else if (name == "--jobs") {
            char* end = nullptr;
            const long jobs = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || jobs < 1 || jobs > 4096)
                return usageError("--jobs needs a whole number from 1, not '" + value + "'");
            options.jobs = static_cast<int>(jobs);
        }
    }
    if (options.files.empty()) return usageError("no song given");
    if (!options.outPath.empty() && (options.files.size() != 1 || options.difficulties.size() != 1))
        return usageError("--out takes one song and one difficulty");
    if (options.jobs == 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::nullopt;
}

// [SECTION] Worker side

/// "done NOTES LONG DOUBLE SECONDS PATH" or "fail REASON": what a worker reports at its end.
std::string outcomeLine(const ChartResult& r) {
    if (!r.ok) return "fail " + r.error;
    return "done " + std::to_string(r.notes) + " " + std::to_string(r.longNotes) + " " + std::to_string(r.doubleNotes) +
           " " + std::to_string(r.seconds) + " " + r.cachePath;
}

/// Whether the decoding libraries' talk on stderr is kept (VEXATUNE_CHART_DEBUG=1).
bool keepLibraryOutput() {
    const char* debug = std::getenv("VEXATUNE_CHART_DEBUG");
    return debug && std::strcmp(debug, "1") == 0;
}

/// The engine logs the whole chart text on every save. Where stderr goes nowhere anyway the log is
/// left to write there, which it does without holding the line in memory; with the libraries'
/// output kept, a sink swallows the log instead.
void quietEngineLog(bool stderrDiscarded) {
    if (stderrDiscarded)
        vexa::setLogSink({});
    else
        vexa::setLogSink([](const std::string&) {});
}

/// Runs one chart and reports on stdout: "progress P" lines, then "done ..." or "fail REASON".
int runWorker(int argc, char** argv) {
    if (argc != 8) return kExitUsage;
    ChartRequest request;
    request.audioPath = argv[2];
    request.difficulty = static_cast<GameDifficulty>(std::atoi(argv[3]));
    request.title = argv[4];
    request.artist = argv[5];
    request.dataDir = argv[6];
    request.outPath = argv[7];
    // The chart text goes to the engine log on every save; the parent prints its own summary.
    quietEngineLog(!keepLibraryOutput());
    auto say = [](const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    };
    const ChartResult r = chartSong(request, [&say](double p) { say("progress " + std::to_string(p)); });
    say(outcomeLine(r));
    return r.ok ? kExitCharted : kExitSomeFailed;
}

// [SECTION] Parent side

struct Chart {
    std::string file;
    GameDifficulty difficulty = GameDifficultyEasy;
    std::string title, artist;
    pid_t pid = -1;
    int pipeFd = -1;
    std::string pending;  // a partial line from the worker
    double progress = 0;
    std::chrono::steady_clock::time_point lastHeard;  // the worker's last line
    bool stalled = false;
    std::string outcome;  // the worker's last "done" or "fail" line
    size_t order = 0;     // place in the order the charts were asked for
};

/// A chart that has ended, waiting for the ones asked for before it to be reported first.
struct Ended {
    bool ready = false;
    Chart chart;
    int status = 0;
    rusage usage{};
};

class ProgressBar {
public:
    explicit ProgressBar(bool enabled, FILE* out = stderr) : enabled_(enabled), out_(out) {}
    void draw(double fraction, size_t done, size_t total) {
        if (!enabled_) return;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(fraction * kWidth + 0.5);
        char text[128];
        std::snprintf(text, sizeof text, "[%.*s%*s] %3d%%  %zu/%zu charts", filled, "##############################",
                      kWidth - filled, "", static_cast<int>(fraction * 100 + 0.5), done, total);
        if (shown_ && last_ == text) return;
        last_ = text;
        std::fprintf(out_, "\r%s", text);
        std::fflush(out_);
        shown_ = true;
    }
    void clear() {
        if (!enabled_ || !shown_) return;
        std::fprintf(out_, "\r\033[K");
        std::fflush(out_);
        shown_ = false;
    }

private:
    bool enabled_;
    FILE* out_;
    bool shown_ = false;
    std::string last_;
};

bool spawnWorker(Chart& chart, const Options& options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The decoding libraries talk on stderr about every junk byte they skip; the parent reports
    // what matters. VEXATUNE_CHART_DEBUG=1 keeps their output.
    if (!keepLibraryOutput()) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string difficulty = std::to_string(static_cast<int>(chart.difficulty));
    std::vector<std::string> args = {"vexatune-chart", "--worker",    chart.file,      difficulty,
                                     chart.title,      chart.artist,  options.dataDir, options.outPath};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&chart.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    chart.pipeFd = fds[0];
    return true;
}

void takeLines(Chart& chart, const char* data, size_t size) {
    chart.pending.append(data, size);
    size_t start = 0;
    for (size_t nl; (nl = chart.pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = chart.pending.substr(start, nl - start);
        if (line.rfind("progress ", 0) == 0)
            chart.progress = std::atof(line.c_str() + 9);
        else if (line.rfind("done ", 0) == 0 || line.rfind("fail ", 0) == 0)
            chart.outcome = line;
    }
    chart.pending.erase(0, start);
}

/// The line that names a failed chart and why.
std::string failureText(const Chart& chart, const std::string& why, const Options& options) {
    std::string text = "vexatune-chart: " + chart.file;
    if (options.difficulties.size() <= 1) text += std::string(" [") + difficultyName(chart.difficulty) + "]";
    return text + ": " + why + "\n";
}

/// The outcome of a worker that has ended: its summary line, or why it failed. A file that fails
/// the same way at every difficulty is named once.
bool report(const Chart& chart, int status, const rusage& usage, const Options& options) {
    static std::string lastFailure;
    const std::string& name = chart.file;
    const char* difficulty = difficultyName(chart.difficulty);
    if (chart.outcome.rfind("done ", 0) == 0) {
        int notes = 0, longNotes = 0, doubleNotes = 0;
        double seconds = 0;
        int consumed = 0;
        std::sscanf(chart.outcome.c_str() + 5, "%d %d %d %lf %n", &notes, &longNotes, &doubleNotes, &seconds,
                    &consumed);
        const std::string path = chart.outcome.substr(5 + consumed);
        if (!options.quiet)
            std::printf("%s [%s]: %d notes, %d long notes, %d double notes, %.2f s, peak %.1f MB -> %s\n",
                        name.c_str(), difficulty, notes, longNotes, doubleNotes, seconds, usage.ru_maxrss / 1024.0,
                        path.c_str());
        std::fflush(stdout);
        return true;
    }
    std::string why;
    if (chart.outcome.rfind("fail ", 0) == 0)
        why = chart.outcome.substr(5);
    else if (WIFSIGNALED(status))
        why = std::string("the analysis crashed (") + strsignal(WTERMSIG(status)) + ")";
    else
        why = "the analysis ended without a result";
    const std::string key = chart.file + '\n' + why;
    if (key != lastFailure) std::fputs(failureText(chart, why, options).c_str(), stderr);
    lastFailure = key;
    return false;
}

/// A reason the file cannot be charted that needs no worker to find out, or empty.
std::string precheck(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (st.st_size == 0) return "is empty";
    if (::access(file.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

// [SECTION] One chart in this process

// What the crash handler writes: made before the chart starts, as a handler may only write.
struct CrashReport {
    int fd = -1;
    bool clearBar = false;
    std::string texts[NSIG];
};
CrashReport crashReport;

extern "C" void reportCrash(int signal) {
    const std::string& text = crashReport.texts[signal];
    [[maybe_unused]] ssize_t n = crashReport.clearBar ? ::write(crashReport.fd, "\r\033[K", 4) : 0;
    n = ::write(crashReport.fd, text.data(), text.size());
    ::_exit(kExitSomeFailed);
}

/// Runs the one chart asked for here, without a worker: it is reported as a worker's would be, with
/// the libraries' stderr talk dropped, a crash named, and a chart silent too long stopped.
bool runInProcess(Chart chart, const Options& options) {
    std::fflush(stderr);
    // The progress bar and the reports go to the real stderr, kept aside on a descriptor of its own.
    int errFd = ::dup(STDERR_FILENO);
    FILE* err = errFd >= 0 ? ::fdopen(errFd, "w") : nullptr;
    if (!err && errFd >= 0) ::close(errFd);
    const bool redirected = err != nullptr;
    if (!redirected) {
        errFd = STDERR_FILENO;
        err = stderr;
    }
    const bool discard = redirected && !keepLibraryOutput();
    if (discard) {
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            ::dup2(devNull, STDERR_FILENO);
            ::close(devNull);
        }
    }
    quietEngineLog(discard);
    ProgressBar bar(!options.quiet && ::isatty(errFd), err);

    crashReport.fd = errFd;
    crashReport.clearBar = !options.quiet && ::isatty(errFd);
    const int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int signal : fatal) {
        crashReport.texts[signal] =
            failureText(chart, std::string("the analysis crashed (") + strsignal(signal) + ")", options);
        struct sigaction action {};
        action.sa_handler = reportCrash;
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }

    // The watchdog stands in for the parent that stops a silent worker.
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    auto lastHeard = std::chrono::steady_clock::now();
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, std::chrono::seconds(1), [&] { return ended; })) {
            if (std::chrono::steady_clock::now() - lastHeard <= kWorkerSilenceLimit) continue;
            bar.clear();
            const std::string why =
                "stopped after " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kWorkerSilenceLimit).count()) +
                " s without progress";
            std::fputs(failureText(chart, why, options).c_str(), err);
            std::fflush(err);
            ::_exit(kExitSomeFailed);
        }
    });

    ChartRequest request;
    request.audioPath = chart.file;
    request.difficulty = chart.difficulty;
    request.title = chart.title;
    request.artist = chart.artist;
    request.dataDir = options.dataDir;
    request.outPath = options.outPath;
    const ChartResult result = chartSong(request, [&](double p) {
        std::lock_guard lock(mutex);
        lastHeard = std::chrono::steady_clock::now();
        bar.draw(p, 0, 1);
    });
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    wake.notify_all();
    watchdog.join();
    bar.clear();
    for (int signal : fatal) std::signal(signal, SIG_DFL);

    if (redirected) {
        std::fflush(stderr);
        ::dup2(errFd, STDERR_FILENO);
        std::fclose(err);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    chart.outcome = outcomeLine(result);
    return report(chart, 0, usage, options);
}

int runCharts(const Options& options) {
    std::deque<Chart> queue;
    bool anyFailed = false;
    for (const std::string& file : options.files) {
        if (const std::string why = precheck(file); !why.empty()) {
            std::fprintf(stderr, "vexatune-chart: %s: %s\n", file.c_str(), why.c_str());
            anyFailed = true;
            continue;
        }
        const AudioTags tags = readAudioTags(file);
        std::string title = options.title ? *options.title : tags.title;
        if (title.empty()) title = std::filesystem::path(file).stem().string();
        const std::string artist = options.artist ? *options.artist : tags.artist;
        for (GameDifficulty d : options.difficulties) {
            Chart chart;
            chart.order = queue.size();
            chart.file = file;
            chart.difficulty = d;
            chart.title = title;
            chart.artist = artist;
            queue.push_back(std::move(chart));
        }
    }

    const size_t total = queue.size();
    if (total == 1) return runInProcess(std::move(queue.front()), options) && !anyFailed ? kExitCharted : kExitSomeFailed;
    size_t finished = 0;
    // Summaries come in the order the charts were asked for, whichever worker ends first.
    std::vector<Ended> ended(total);
    size_t nextReport = 0;
    auto reportReady = [&] {
        for (; nextReport < total && ended[nextReport].ready; ++nextReport) {
            const Ended& e = ended[nextReport];
            if (!report(e.chart, e.status, e.usage, options)) anyFailed = true;
        }
    };
    ProgressBar bar(!options.quiet && ::isatty(STDERR_FILENO));
    std::vector<Chart> running;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && running.size() < static_cast<size_t>(options.jobs)) {
            Chart chart = std::move(queue.front());
            queue.pop_front();
            if (!spawnWorker(chart, options)) {
                chart.outcome = std::string("fail cannot start a worker: ") + std::strerror(errno);
                bar.clear();
                const size_t order = chart.order;
                ended[order] = Ended{true, std::move(chart), 0, {}};
                reportReady();
                ++finished;
                continue;
            }
            chart.lastHeard = std::chrono::steady_clock::now();
            running.push_back(std::move(chart));
        }
        if (running.empty()) break;

        std::vector<pollfd> fds;
        for (const Chart& c : running) fds.push_back({c.pipeFd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        for (Chart& c : running) {
            if (!c.stalled && now - c.lastHeard > kWorkerSilenceLimit) {
                c.stalled = true;  // its pipe closes once it is gone, and it is reported below
                c.outcome = "fail stopped after " +
                            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kWorkerSilenceLimit).count()) +
                            " s without progress";
                ::kill(c.pid, SIGKILL);
            }
        }
        for (size_t i = running.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Chart& chart = running[i];
            char buffer[4096];
            const ssize_t n = ::read(chart.pipeFd, buffer, sizeof buffer);
            if (n > 0) {
                chart.lastHeard = now;
                if (!chart.stalled) takeLines(chart, buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // End of the pipe: the worker is done.
            ::close(chart.pipeFd);
            int status = 0;
            rusage usage{};
            while (::wait4(chart.pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            bar.clear();
            const size_t order = chart.order;
            ended[order] = Ended{true, std::move(chart), status, usage};
            reportReady();
            ++finished;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
        double sum = static_cast<double>(finished);
        for (const Chart& c : running) sum += c.progress;
        if (total > 0) bar.draw(sum / total, finished, total);
    }
    bar.clear();
    return anyFailed ? kExitSomeFailed : kExitCharted;
}

}  // namespace
}  // namespace vexatune

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--worker") == 0) return vexatune::runWorker(argc, argv);
    vexatune::Options options;
    if (auto status = vexatune::parseOptions(argc, argv, options)) return *status;
    return vexatune::runCharts(options);
}
