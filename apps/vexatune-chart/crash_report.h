// Names a chart that brings this process down: a fatal signal writes a line made beforehand (a
// signal handler may only write) and ends the program with the failure status.
#pragma once

#include <functional>
#include <string>

namespace vexatune {

class CrashReport {
public:
    /// Catches the fatal signals until uninstall(): each writes `textFor(signal)` to `fd`, after
    /// clearing the progress bar's line when `clearBar`.
    static void install(int fd, bool clearBar, const std::function<std::string(int signal)>& textFor);
    static void uninstall();
};

}  // namespace vexatune
