// How much later than a click track the player taps: the audio offset a calibration measures.
// Plain numbers in, so the rule is tested without a scene or a clock.
#pragma once

#include <optional>
#include <vector>

namespace vexatune {

struct TapOffsetMeasure {
    /// The median of (tap - click) in milliseconds; none when too few taps could be used.
    std::optional<double> offsetMs;
    /// Counted clicks that got a tap.
    int usableTaps = 0;
};

class TapOffset {
public:
    /// Clicks whose taps count: the last ones of the track (the first clicks let the player find
    /// the beat).
    static constexpr int kCountedClicks = 12;
    /// Fewer usable taps than this measure nothing.
    static constexpr int kMinUsableTaps = 8;

    /// `clicksMs` in time order, `tapsMs` in any order, both on one clock. Each tap belongs to the
    /// click nearest to it, and only when it lies within half the shortest gap between clicks (a
    /// tap before the first or after the last click by more is nobody's); of several taps on one
    /// click the nearest counts. The taps of the last kCountedClicks clicks are the usable ones.
    static TapOffsetMeasure measure(const std::vector<double>& clicksMs, const std::vector<double>& tapsMs);
};

}  // namespace vexatune
