// The engine's log: printf-style lines to stderr, or to a sink a test installs.
#pragma once

#include <functional>
#include <string>

namespace vexa {

/// Writes one formatted line (a newline is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Routes log lines to `sink` instead of stderr; an empty function restores stderr.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace vexa
