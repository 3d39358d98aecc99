// How far a song's stream has come, as whole percents of its length: calls its callback whenever
// the percent changes, which is what keeps a worker heard by its parent.
#pragma once

#include <functional>

namespace vexatune {

class ProgressMeter {
public:
    explicit ProgressMeter(std::function<void(double)> onChange) : onChange_(std::move(onChange)) {}
    void start(int sampleRateHz, float durationSec);
    /// `frames` more sample frames (per channel) went by.
    void advance(double frames);
    /// One MP3 frame went by: MPEG-1 Layer III frames hold 1152 samples, MPEG-2 and 2.5 frames 576.
    void advanceMp3Frame(const void* data, int byteCount);

private:
    std::function<void(double)> onChange_;
    int rateHz_ = 0;
    float durationSec_ = 0;
    double framesSeen_ = 0;
    int lastPercent_ = -1;
};

}  // namespace vexatune
