// Makes charts in worker processes, at most `jobs` at once: starts them, follows their progress on
// their pipes, stops the ones silent too long and reports each in the order it was asked for,
// whichever ends first.
#pragma once

#include <deque>

#include "chart_options.h"
#include "chart_reporter.h"
#include "chart_task.h"

namespace vexatune {

class WorkerPool {
public:
    WorkerPool(const ChartOptions& options, ChartReporter& reporter) : options_(options), reporter_(reporter) {}
    /// Runs every chart in `queue`; true when all were made.
    bool run(std::deque<ChartTask> queue);

private:
    /// Starts the worker of `chart`; an error number (from posix_spawn or the pipe) when it cannot.
    int spawn(ChartTask& chart);

    const ChartOptions& options_;
    ChartReporter& reporter_;
};

}  // namespace vexatune
