#include "platform/float_samples.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexatune {

double peakOf(const float* x, size_t n) {
    float peak = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // maxps(a, b) gives b when a is a NaN.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 acc = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) acc = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), absMask), acc);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    for (float lane : lanes) peak = lane > peak ? lane : peak;
#endif
    for (; i < n; ++i) {
        const float magnitude = std::fabs(x[i]);
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

size_t gatherKept(const float* in, long long frames, int channels, EntryPoints::SamplesRead keep, float* out) {
    const float* const start = out;
    const size_t width = static_cast<size_t>(keep.channels) * sizeof(float);
    for (long long f = 0; f < frames; f += keep.frameStep, out += keep.channels)
        std::memcpy(out, in + f * channels, width);
    return static_cast<size_t>(out - start);
}

}  // namespace vexatune
