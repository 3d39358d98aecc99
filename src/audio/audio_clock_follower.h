// Slews the play clock towards the music the sound device has played. A device whose clock runs
// apart from the system's (or an output that resamples) would otherwise let the notes drift off the
// music for the whole song; a device that keeps time leaves the clock as the wall clock makes it.
#pragma once

#include <optional>

namespace vexatune {

class AudioClockFollower {
public:
    /// The most the play clock runs faster or slower than the wall clock: 6 % either way, so it
    /// never jumps and never runs backwards. The farthest device we know, SDL's disk driver, runs
    /// 4 to 5 % fast; the rest is room to catch up.
    static constexpr double kMaxRateDeviation = 0.06;
    /// Seconds of play over which the lag between clock and music is measured before the clock
    /// follows it. That lag (the mixer's and the device's buffering) is kept as it was at the
    /// start: only the music's pace is followed, so a device that keeps time judges as before.
    static constexpr double kSettleSec = 0.5;
    /// Per second: a clock 10 ms behind the music runs 2 % faster until it is back.
    static constexpr double kPhaseGain = 2.0;
    /// Per second squared: how fast a lasting lag is taken for a difference of pace.
    static constexpr double kPaceGain = 1.0;
    /// A music position this far from the clock is not the music being followed (replaced,
    /// rewound, or stalled for long): the clock keeps its pace and ignores it.
    static constexpr double kLostSec = 1.0;

    /// Forgets the music followed: the next reading begins a play on the wall clock.
    void reset() { *this = AudioClockFollower(); }

    /// The play time, in seconds, at `wallSec`: the play's seconds on the wall clock, paused time
    /// left out, never less than at the last call since reset(). `heardSec` is the position of the
    /// music the device has played at the same moment, or none (no device, no music, paused).
    /// Until music is heard the result is `wallSec` exactly; it never decreases, and between two
    /// calls it moves by the wall clock's step times 1 +- kMaxRateDeviation.
    double follow(double wallSec, std::optional<double> heardSec);

    /// The pace the clock has learnt: 0.04 when the device plays 4 % fast.
    double paceDeviation() const { return pace_; }

private:
    /// Takes one reading of the lag of the clock behind the music and sets the rate for the
    /// next step.
    void listen(double wallSec, double lagSec, double stepSec);

    double lastWallSec_ = 0;
    double correctionSec_ = 0;  // the play clock minus the wall clock
    double rate_ = 0;           // the correction's rate until the next reading
    double catchUpRate_ = 0;    // the part of it that closes the error, beyond the pace
    double errorSec_ = 0;       // how far the clock was behind the music at the last reading
    double pace_ = 0;           // the device's pace against the wall clock, as learnt
    double lagSec_ = 0;         // the lag kept: the clock ahead of the music by this much

    // The first kSettleSec of readings: a straight line through the lags gives the lag at the start
    // and the pace, from many readings rather than one.
    bool settling_ = false, settled_ = false;
    double firstWallSec_ = 0;
    double n_ = 0, sumX_ = 0, sumY_ = 0, sumXX_ = 0, sumXY_ = 0;
};

}  // namespace vexatune
