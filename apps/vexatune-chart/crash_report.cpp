#include "crash_report.h"

#include <unistd.h>

#include <csignal>

#include "chart_options.h"

namespace vexatune {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct CrashTexts {
    int fd = -1;
    bool clearBar = false;
    std::string texts[NSIG];
};
CrashTexts crashTexts;

extern "C" void reportCrash(int signal) {
    const std::string& text = crashTexts.texts[signal];
    [[maybe_unused]] ssize_t n = crashTexts.clearBar ? ::write(crashTexts.fd, "\r\033[K", 4) : 0;
    n = ::write(crashTexts.fd, text.data(), text.size());
    ::_exit(kExitSomeFailed);
}

}  // namespace

void CrashReport::install(int fd, bool clearBar, const std::function<std::string(int)>& textFor) {
    crashTexts.fd = fd;
    crashTexts.clearBar = clearBar;
    for (int signal : kFatalSignals) {
        crashTexts.texts[signal] = textFor(signal);
        struct sigaction action {};
        action.sa_handler = reportCrash;
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

void CrashReport::uninstall() {
    for (int signal : kFatalSignals) std::signal(signal, SIG_DFL);
}

}  // namespace vexatune
