// How far a song's stream has come, as whole percents of its length: calls its callback when the
// percent changes, at most every kMinInterval (and always for the end), which is what keeps a
// worker heard by its parent. Each call is a line on a pipe and a wake-up of the parent: a
// 4-minute song charted at all four difficulties would otherwise send 500 of them in half a second.
#pragma once

#include <chrono>
#include <functional>

namespace vexatune {

class ProgressMeter {
public:
    static constexpr auto kMinInterval = std::chrono::milliseconds(50);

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
    std::chrono::steady_clock::time_point lastCall_{};
};

}  // namespace vexatune
