// The one chart asked for, made in this process without a worker: it is reported as a worker's
// would be, with the libraries' stderr talk dropped, a crash named, and a chart silent too long
// stopped.
#pragma once

#include "chart_options.h"
#include "chart_reporter.h"
#include "chart_task.h"

namespace vexatune {

/// True when the chart was made.
bool chartInProcess(ChartTask chart, const ChartOptions& options, ChartReporter& reporter);

}  // namespace vexatune
