// The worker side: a process started by vexatune-chart to make one chart, reporting on stdout.
#pragma once

namespace vexatune {

/// `vexatune-chart --worker FILE DIFFICULTY TITLE ARTIST DATA_DIR OUT`: makes the chart and
/// writes "progress P" lines, then "done ..." or "fail REASON". Returns the exit status.
int runChartWorker(int argc, char** argv);

}  // namespace vexatune
