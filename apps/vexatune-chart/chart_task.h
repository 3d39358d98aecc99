// One chart asked for on the command line: one song at one difficulty, and how it is going.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "game/game_types.h"

namespace vexatune {

struct ChartTask {
    std::string file;
    GameDifficulty difficulty = GameDifficultyEasy;
    std::string title, artist;
    std::size_t order = 0;  // place in the order the charts were asked for

    // While a worker process makes it:
    pid_t pid = -1;
    int pipeFd = -1;
    std::string pending;  // a partial line from the worker
    double progress = 0;
    std::chrono::steady_clock::time_point lastHeard;  // the worker's last line
    bool stalled = false;
    std::string outcome;  // the worker's last "done" or "fail" line
};

}  // namespace vexatune
