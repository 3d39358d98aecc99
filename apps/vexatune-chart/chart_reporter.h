// What vexatune-chart prints about each chart: a summary line on stdout for a chart made, a line
// naming the file and the reason on stderr for one that failed.
#pragma once

#include <sys/resource.h>

#include <string>

#include "chart_job.h"
#include "chart_options.h"
#include "chart_task.h"

namespace vexatune {

class ChartReporter {
public:
    explicit ChartReporter(const ChartOptions& options) : options_(options) {}

    /// "done NOTES LONG DOUBLE SECONDS PATH" or "fail REASON": what a worker reports at its end.
    static std::string outcomeLine(const ChartResult& result);

    /// The line that names a failed chart and why.
    std::string failureText(const ChartTask& chart, const std::string& why) const;

    /// Reports a chart that has ended from its outcome line, or from how its process ended
    /// (`waitStatus`) when it left none. A file that fails the same way at every difficulty is
    /// named once. True when the chart was made.
    bool report(const ChartTask& chart, int waitStatus, const rusage& usage);

private:
    const ChartOptions& options_;
    std::string lastFailure_;
};

}  // namespace vexatune
