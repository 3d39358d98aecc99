// Where the decoding libraries' and the engine's talk on stderr goes while a chart is made.
#pragma once

namespace vexatune {

/// Whether the decoding libraries' talk on stderr is kept (VEXATUNE_CHART_DEBUG=1).
bool keepLibraryOutput();

/// The engine logs the whole chart text on every save. Where stderr goes nowhere anyway the log is
/// left to write there, which it does without holding the line in memory; with the libraries'
/// output kept, a sink swallows the log instead.
void quietEngineLog(bool stderrDiscarded);

}  // namespace vexatune
