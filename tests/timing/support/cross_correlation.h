// Finds the offset between two recordings of the same audio.
#pragma once

#include <vector>

namespace vexatune::testing {

struct Alignment {
    /// Samples by which `later` runs behind `reference`: later[i + lag] matches reference[i].
    int lag = 0;
    /// Normalised correlation at that lag: 1 for identical audio, near 0 for unrelated audio.
    double correlation = 0;
};

/// Searches lags in [-maxLag, maxLag] over `length` samples of `reference` from `from` on.
Alignment bestAlignment(const std::vector<float>& reference, const std::vector<float>& later, int from, int length,
                        int maxLag);

/// `samples` at `fromRateHz` resampled to `toRateHz` by linear interpolation (enough for audio well
/// below both Nyquist rates).
std::vector<float> resampleLinear(const std::vector<float>& samples, int fromRateHz, int toRateHz);

}  // namespace vexatune::testing
