#include "audio/audio_clock_follower.h"

#include <algorithm>
#include <cmath>

namespace vexatune {

double AudioClockFollower::follow(double wallSec, std::optional<double> heardSec) {
    const double stepSec = std::max(0.0, wallSec - lastWallSec_);
    lastWallSec_ = wallSec;
    double catchUp = stepSec * catchUpRate_;
    // A long frame must not carry the clock past the music it was catching up with.
    if (std::abs(catchUp) > std::abs(errorSec_)) catchUp = errorSec_;
    correctionSec_ += stepSec * (rate_ - catchUpRate_) + catchUp;
    const double playSec = wallSec + correctionSec_;
    rate_ = pace_;
    catchUpRate_ = 0;
    errorSec_ = 0;
    if (heardSec) listen(wallSec, playSec - *heardSec, stepSec);
    return playSec;
}

void AudioClockFollower::listen(double wallSec, double lagSec, double stepSec) {
    if (!settled_) {
        if (!settling_) {
            settling_ = true;
            firstWallSec_ = wallSec;
        }
        const double x = wallSec - firstWallSec_;
        n_ += 1;
        sumX_ += x;
        sumY_ += lagSec;
        sumXX_ += x * x;
        sumXY_ += x * lagSec;
        if (x < kSettleSec) return;
        const double denominator = n_ * sumXX_ - sumX_ * sumX_;
        const double slope = denominator > 0 ? (n_ * sumXY_ - sumX_ * sumY_) / denominator : 0;
        lagSec_ = (sumY_ - slope * sumX_) / n_;
        // Music that runs fast shrinks the lag: its pace is the slope's opposite.
        pace_ = std::clamp(-slope, -kMaxRateDeviation, kMaxRateDeviation);
        rate_ = pace_;
        settled_ = true;
        return;
    }
    const double error = lagSec_ - lagSec;
    if (std::abs(error) > kLostSec) return;
    const double wanted = pace_ + kPhaseGain * error;
    rate_ = std::clamp(wanted, -kMaxRateDeviation, kMaxRateDeviation);
    catchUpRate_ = rate_ - pace_;
    errorSec_ = error;
    // Only a rate within bounds teaches the pace, so a long stall is not learnt as a slow device.
    if (rate_ == wanted) pace_ = std::clamp(pace_ + kPaceGain * error * stepSec, -kMaxRateDeviation, kMaxRateDeviation);
}

}  // namespace vexatune
