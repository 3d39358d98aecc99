// The worker side: processes started by vexatune-chart to make charts, each reporting on stdout
// "progress P" lines, then "done ..." or "fail REASON".
#pragma once

namespace vexatune {

/// `vexatune-chart --worker FILE DIFFICULTY TITLE_GIVEN TITLE ARTIST_GIVEN ARTIST DATA_DIR OUT`:
/// decodes FILE and makes its chart at one difficulty. Returns the exit status.
int runChartWorker(int argc, char** argv);

/// `vexatune-chart --analyse DIFFICULTY DATA_DIR OUT`: makes the chart at one difficulty of the
/// song its decoder streams on stdin.
int runStreamWorker(int argc, char** argv);

/// Runs the role argv[1] names (--worker, --analyse or --decode) and returns its exit status;
/// -1 when it names none of them.
int runWorkerRole(int argc, char** argv);

}  // namespace vexatune
