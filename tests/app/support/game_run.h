// Runs the game program as a separate process, with its output kept for the test to read.
#pragma once

#include <string>
#include <vector>

namespace vexatune::testing {

struct GameRun {
    int status = -1;
    std::string err;
    std::string out;
};

/// Runs build/bin/vexatune with `args`; stdout and stderr go through files in `scratch`.
GameRun runGame(std::vector<std::string> args, const std::string& scratch);

}  // namespace vexatune::testing
