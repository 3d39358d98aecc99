// The engine's log: printf-style lines with a level. Every line goes to the log file when one is
// open; stderr gets warnings and errors only, or every line when verbose. A test may install a sink
// that takes every line instead.
#pragma once

#include <functional>
#include <string>

namespace vexa {

/// Info: what happened, for whoever reads the log file. Warning: something the player may notice
/// went wrong and play goes on. Error: a part of the program cannot work at all.
enum class LogLevel { kInfo, kWarning, kError };

/// Writes one formatted line at info level (a newline is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Routes every log line, of every level and without its level mark, to `sink` instead of the file
/// and stderr; an empty function restores them.
void setLogSink(std::function<void(const std::string&)> sink);

/// True: info lines reach stderr too.
void setLogVerbose(bool verbose);

/// Every line from now on is also appended to the file at `path` (kept to a bounded size, see
/// LogFile); an empty path closes it. False when the file cannot be opened (the log goes on without).
bool setLogFile(const std::string& path);

}  // namespace vexa
