// The song's peak and the gain of a quiet song.
#include "analysis/song_level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vexatune {

double SongLevel::gainDb() const {
    return isScaled() ? 20.0 * std::log10(static_cast<double>(kFullScale) / peak_) : 0.0;
}

std::vector<std::int16_t> SongLevel::gainTable() const {
    std::vector<std::int16_t> table(static_cast<std::size_t>(peak_) + 1);
    const long long twice = 2LL * peak_;
    for (long long a = 0; a <= peak_; ++a)
        table[static_cast<std::size_t>(a)] = static_cast<std::int16_t>((2 * a * kFullScale + peak_) / twice);
    return table;
}

int SongLevel::peakOf(const std::int16_t* samples, std::size_t count) {
    // The extremes apart, as 16-bit values: a loop the compiler turns into vector min and max.
    std::int16_t high = 0, low = 0;
    for (std::size_t i = 0; i < count; ++i) {
        high = std::max(high, samples[i]);
        low = std::min(low, samples[i]);
    }
    return std::max<int>(high, -static_cast<int>(low));
}

int SongLevel::peakOfLittleEndian(const std::uint8_t* bytes, std::size_t count) {
    static_assert(std::endian::native == std::endian::little, "the 16-bit samples are read as they lie");
    // Through an aligned copy: a host's buffer may start at any byte.
    constexpr std::size_t kChunk = 1024;
    std::int16_t chunk[kChunk];
    int peak = 0;
    for (std::size_t at = 0; at < count; at += kChunk) {
        const std::size_t n = std::min(kChunk, count - at);
        std::memcpy(chunk, bytes + 2 * at, n * sizeof(std::int16_t));
        peak = std::max(peak, peakOf(chunk, n));
    }
    return peak;
}

}  // namespace vexatune
