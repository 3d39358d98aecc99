#include "analysis/progress_meter.h"

#include <algorithm>

namespace vexatune {

void ProgressMeter::start(int sampleRateHz, float durationSec) {
    rateHz_ = sampleRateHz;
    durationSec_ = durationSec;
    framesSeen_ = 0;
    lastPercent_ = -1;
}

void ProgressMeter::advance(double frames) {
    framesSeen_ += frames;
    if (!onChange_ || rateHz_ <= 0 || durationSec_ <= 0) return;
    const int percent = static_cast<int>(100 * framesSeen_ / (rateHz_ * double(durationSec_)));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    const auto now = std::chrono::steady_clock::now();
    if (percent < 100 && now - lastCall_ < kMinInterval) return;
    lastCall_ = now;
    onChange_(std::min(1.0, percent / 100.0));
}

void ProgressMeter::advanceMp3Frame(const void* data, int byteCount) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    advance(byteCount >= 2 && ((bytes[1] >> 3) & 3) == 3 ? 1152 : 576);
}

}  // namespace vexatune
