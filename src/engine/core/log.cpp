#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/core/log_file.h"

namespace vexa {

namespace {

struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    std::unique_ptr<LogFile> file;
    bool verbose = false;
};

LogState& state() {
    static LogState* s = new LogState();  // lines may come from threads still running at exit
    return *s;
}

const char* nameOf(LogLevel level) {
    switch (level) {
        case LogLevel::kWarning: return "warning";
        case LogLevel::kError: return "error";
        default: return "info";
    }
}

std::string format(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, args);
    return line;
}

void write(LogLevel level, const char* fmt, va_list args) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const bool toStderr = s.verbose || level != LogLevel::kInfo;
    // A line that goes nowhere (an info line with neither file nor sink) is never formatted: the
    // chart text alone is tens of kilobytes.
    if (!s.sink && !s.file && !toStderr) return;
    const std::string line = format(fmt, args);
    if (s.sink) {
        s.sink(line);
        return;
    }
    if (s.file) s.file->write(nameOf(level), line);
    if (toStderr) {
        if (level == LogLevel::kInfo) std::fprintf(stderr, "%s\n", line.c_str());
        else std::fprintf(stderr, "%s: %s\n", nameOf(level), line.c_str());
    }
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::kInfo, fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::kWarning, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(LogLevel::kError, fmt, args);
    va_end(args);
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

void setLogVerbose(bool verbose) {
    std::lock_guard lock(state().mutex);
    state().verbose = verbose;
}

bool setLogFile(const std::string& path) {
    std::unique_ptr<LogFile> file;
    if (!path.empty()) {
        file = std::make_unique<LogFile>(path);
        if (!file->isOpen()) file.reset();
    }
    std::lock_guard lock(state().mutex);
    state().file = std::move(file);
    return path.empty() || state().file != nullptr;
}

}  // namespace vexa
