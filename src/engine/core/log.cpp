#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace vexa {

namespace {
std::mutex sinkMutex;
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    {
        // Without a sink the line is formatted straight onto stderr: a long line (a whole chart)
        // is then never held in memory a second time.
        std::lock_guard lock(sinkMutex);
        if (!sink()) {
            ::flockfile(stderr);
            std::vfprintf(stderr, format, args);
            std::fputc('\n', stderr);
            ::funlockfile(stderr);
            va_end(args);
            return;
        }
    }
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);

    std::lock_guard lock(sinkMutex);
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(s);
}

}  // namespace vexa
