#include "timing/support/cross_correlation.h"

#include <algorithm>
#include <cmath>

namespace vexatune::testing {

Alignment bestAlignment(const std::vector<float>& reference, const std::vector<float>& later, int from, int length,
                        int maxLag) {
    Alignment best{0, -2};
    if (from < maxLag || from + length + maxLag > static_cast<int>(std::min(reference.size(), later.size())))
        return best;
    double refEnergy = 0;
    for (int i = 0; i < length; ++i) refEnergy += double(reference[from + i]) * reference[from + i];
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        const float* a = reference.data() + from;
        const float* b = later.data() + from + lag;
        float dot = 0, energy = 0;
        for (int i = 0; i < length; ++i) {
            dot += a[i] * b[i];
            energy += b[i] * b[i];
        }
        const double c = energy > 0 && refEnergy > 0 ? dot / std::sqrt(refEnergy * energy) : 0;
        if (c > best.correlation) best = {lag, c};
    }
    return best;
}

std::vector<float> resampleLinear(const std::vector<float>& samples, int fromRateHz, int toRateHz) {
    if (fromRateHz == toRateHz || samples.size() < 2) return samples;
    const double step = double(fromRateHz) / toRateHz;
    std::vector<float> out;
    for (long k = 0;; ++k) {
        const double pos = double(k) * step;
        if (pos >= double(samples.size() - 1)) break;
        const size_t i = static_cast<size_t>(pos);
        const double f = pos - double(i);
        out.push_back(static_cast<float>(samples[i] * (1 - f) + samples[i + 1] * f));
    }
    return out;
}

}  // namespace vexatune::testing
