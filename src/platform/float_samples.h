// What the Vorbis decodes do with each piece of floats, in order or in segments: find its peak and
// keep the samples the sink reads.
#pragma once

#include <cstddef>

#include "platform/entry_points.h"

namespace vexatune {

// The largest magnitude of `n` samples, 0 for none; a NaN is passed over, as libsndfile's scan
// passes it over. Widening to double changes no magnitude, so the float maximum is the same.
double peakOf(const float* x, size_t n);

// The first `keep` of `channels` channels of frames 0, step, 2 step, ... of `frames` frames.
size_t gatherKept(const float* in, long long frames, int channels, EntryPoints::SamplesRead keep, float* out);

}  // namespace vexatune
