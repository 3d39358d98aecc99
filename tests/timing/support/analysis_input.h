// The audio the analysis receives for a song: the desktop host's calls to the decode entry points,
// recorded, with the MP3 frames decoded by the analysis's own frame decoder.
#pragma once

#include <string>
#include <vector>

namespace vexatune::testing {

struct AnalysisInput {
    int rateHz = 0;
    int channels = 0;
    /// Every sample frame the analysis is given, before its decimation, mixed to mono
    /// (first + second channel) / 2, as 16-bit values in float.
    std::vector<float> mono;
};

AnalysisInput recordAnalysisInput(const std::string& songPath);

}  // namespace vexatune::testing
