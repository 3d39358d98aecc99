#include "worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library_output.h"
#include "progress_bar.h"
#include "silence_watchdog.h"

extern char** environ;

namespace vexatune {

namespace {

/// A chart that has ended, waiting for the ones asked for before it to be reported first.
struct Ended {
    bool ready = false;
    ChartTask chart;
    int status = 0;
    rusage usage{};
};

void takeLines(ChartTask& chart, const char* data, size_t size) {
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

}  // namespace

int WorkerPool::spawn(ChartTask& chart) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The decoding libraries talk on stderr about every junk byte they skip; the parent reports
    // what matters. VEXATUNE_CHART_DEBUG=1 keeps their output.
    if (!keepLibraryOutput()) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string difficulty = std::to_string(static_cast<int>(chart.difficulty));
    std::vector<std::string> args = {"vexatune-chart", "--worker",     chart.file,       difficulty,
                                     chart.title,      chart.artist,   options_.dataDir, options_.outPath};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&chart.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return rc;
    }
    chart.pipeFd = fds[0];
    return 0;
}

bool WorkerPool::run(std::deque<ChartTask> queue) {
    const size_t total = queue.size();
    bool anyFailed = false;
    size_t finished = 0;
    std::vector<Ended> ended(total);
    size_t nextReport = 0;
    auto reportReady = [&] {
        for (; nextReport < total && ended[nextReport].ready; ++nextReport) {
            const Ended& e = ended[nextReport];
            if (!reporter_.report(e.chart, e.status, e.usage)) anyFailed = true;
        }
    };
    ProgressBar bar(!options_.quiet && ::isatty(STDERR_FILENO));
    std::vector<ChartTask> running;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && running.size() < static_cast<size_t>(options_.jobs)) {
            ChartTask chart = std::move(queue.front());
            queue.pop_front();
            if (const int error = spawn(chart); error != 0) {
                chart.outcome = std::string("fail cannot start a worker: ") + std::strerror(error);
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
        for (const ChartTask& c : running) fds.push_back({c.pipeFd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        for (ChartTask& c : running) {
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
            ChartTask& chart = running[i];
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
        for (const ChartTask& c : running) sum += c.progress;
        if (total > 0) bar.draw(sum / total, finished, total);
    }
    bar.clear();
    return !anyFailed;
}

}  // namespace vexatune
