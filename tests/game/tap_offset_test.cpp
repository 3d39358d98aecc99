// The calibration's rule: each tap belongs to its nearest click, the last twelve clicks count, and
// the offset is the median of how late their taps came; fewer than eight usable taps measure nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/tap_offset.h"

namespace vexatune {
namespace {

constexpr int kClicks = 16;
constexpr double kGapMs = 600;

std::vector<double> clickTrack() {
    std::vector<double> clicks;
    for (int k = 0; k < kClicks; ++k) clicks.push_back(1000 + k * kGapMs);
    return clicks;
}

/// One tap per click, `lagMs(k)` after click k; a NaN lag leaves click k without a tap.
template <class Lag>
std::vector<double> tapsAt(Lag lagMs) {
    std::vector<double> taps;
    const std::vector<double> clicks = clickTrack();
    for (int k = 0; k < kClicks; ++k)
        if (const double lag = lagMs(k); !std::isnan(lag)) taps.push_back(clicks[k] + lag);
    return taps;
}

TEST(TapOffset, MedianOfTheLastTwelveClicksTaps) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // A fixed pattern within 15 ms either side.
    const double jitter[kClicks] = {9, -14, 3, 15, -7, 12, -15, 1, 6, -3, 14, -11, 8, -6, 0, 11};
    struct Case {
        std::string what;
        std::vector<double> taps;
        std::optional<double> offsetMs;
        int usable;
    };
    std::vector<Case> cases = {
        {"every tap 37 ms late", tapsAt([](int) { return 37.0; }), 37, 12},
        {"every tap 42 ms early", tapsAt([](int) { return -42.0; }), -42, 12},
        // The last twelve lags sorted: -15 -11 -7 -6 -3 0 1 6 8 11 12 14: median (0 + 1) / 2.
        {"jitter around 37", tapsAt([&](int k) { return 37 + jitter[k]; }), 37.5, 12},
        {"the first four clicks do not count", tapsAt([](int k) { return k < 4 ? 250.0 : 20.0; }), 20, 12},
        {"missed clicks leave the others", tapsAt([&](int k) { return k % 3 == 0 ? nan : 30.0 + k; }), 39, 8},
        {"seven taps are too few", tapsAt([](int k) { return k < 9 ? nan : 30.0; }), std::nullopt, 7},
        {"eight taps are enough", tapsAt([](int k) { return k < 8 ? nan : 30.0; }), 30, 8},
        {"no taps", {}, std::nullopt, 0},
    };
    // Extra taps between clicks and a second tap on a click: the nearest tap of each click counts.
    std::vector<double> extra = tapsAt([](int) { return 25.0; });
    for (int k = 4; k < kClicks; ++k) {
        extra.push_back(1000 + k * kGapMs + 290);  // half-way to the next click, nearer this one
        extra.push_back(1000 + k * kGapMs + 120);  // a second tap on the same click
    }
    cases.push_back({"extra taps", extra, 25, 12});
    // A tap far before the first click or after the last belongs to no click: seven taps stay seven.
    std::vector<double> outside = tapsAt([](int k) { return k < 8 || k == kClicks - 1 ? nan : 10.0; });
    outside.push_back(1000 - 400);
    outside.push_back(1000 + (kClicks - 1) * kGapMs + 400);
    cases.push_back({"taps beyond the track", outside, std::nullopt, 7});

    for (const Case& c : cases) {
        const TapOffsetMeasure m = TapOffset::measure(clickTrack(), c.taps);
        EXPECT_EQ(m.usableTaps, c.usable) << c.what;
        ASSERT_EQ(m.offsetMs.has_value(), c.offsetMs.has_value()) << c.what;
        if (c.offsetMs) {
            EXPECT_DOUBLE_EQ(*m.offsetMs, *c.offsetMs) << c.what;
        }
    }
}

}  // namespace
}  // namespace vexatune
