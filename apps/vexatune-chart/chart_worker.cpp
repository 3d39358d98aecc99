#include "chart_worker.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "chart_job.h"
#include "chart_options.h"
#include "chart_reporter.h"
#include "library_output.h"

namespace vexatune {

int runChartWorker(int argc, char** argv) {
    if (argc != 8) return kExitUsage;
    ChartRequest request;
    request.audioPath = argv[2];
    request.difficulty = static_cast<GameDifficulty>(std::atoi(argv[3]));
    request.title = argv[4];
    request.artist = argv[5];
    request.dataDir = argv[6];
    request.outPath = argv[7];
    // The chart text goes to the engine log on every save; the parent prints its own summary.
    quietEngineLog(!keepLibraryOutput());
    auto say = [](const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    };
    const ChartResult r = chartSong(request, [&say](double p) { say("progress " + std::to_string(p)); });
    say(ChartReporter::outcomeLine(r));
    return r.ok ? kExitCharted : kExitSomeFailed;
}

}  // namespace vexatune
