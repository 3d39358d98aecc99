// How loud a song is, and the gain that charts a quiet one as if it were at full level: the
// detector's fixed energy and flux thresholds would otherwise thin a quiet song's chart to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexatune {

class SongLevel {
public:
    /// A song whose peak reaches this (-3 dBFS: 32768 x 10^(-3/20) = 23197.97, rounded up) is
    /// analysed as it is.
    static constexpr int kLoudPeak = 23198;
    /// A song whose peak is no more than this (-60 dBFS) is silence, or hiss: it is analysed as it
    /// is, so it charts nothing instead of a chart of amplified noise.
    static constexpr int kSilentPeak = 32;
    /// A quiet song's peak is scaled to this.
    static constexpr int kFullScale = 32767;

    void reset() { peak_ = 0; }
    /// Takes in the peak of more of the song's samples.
    void take(int peak) { peak_ = peak > peak_ ? peak : peak_; }
    int peak() const { return peak_; }
    /// Nothing the rest of the song holds changes the decision any more.
    bool isLoud() const { return peak_ >= kLoudPeak; }
    /// Once the whole song has been taken in: whether its samples are scaled.
    bool isScaled() const { return peak_ > kSilentPeak && peak_ < kLoudPeak; }
    /// The gain of a scaled song in decibels (0 otherwise).
    double gainDb() const;

    /// The scaled value of every magnitude 0..peak(): round(a x 32767 / peak), halves away from
    /// zero, in integers, so a sample s of the song becomes sign(s) x table[|s|]. A mono mix never
    /// exceeds the peak of the channels it mixes, and no result exceeds 32767.
    std::vector<std::int16_t> gainTable() const;

    /// The largest |sample| of `count` 16-bit samples (32768 for -32768).
    static int peakOf(const std::int16_t* samples, std::size_t count);
    /// The same of `count` 16-bit little-endian samples at any address.
    static int peakOfLittleEndian(const std::uint8_t* bytes, std::size_t count);

private:
    int peak_ = 0;
};

}  // namespace vexatune
