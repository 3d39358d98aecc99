// The song's peak and the gain of a quiet song.
#include "analysis/song_level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    return peakOfLittleEndian(reinterpret_cast<const std::uint8_t*>(samples), count);
}

int SongLevel::peakOfLittleEndian(const std::uint8_t* bytes, std::size_t count) {
    static_assert(std::endian::native == std::endian::little, "the 16-bit samples are read as they lie");
    std::int16_t high = 0, low = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time, from any address: the scan runs over every sample of a song until
    // it is found loud, and must cost nothing beside its decode.
    __m128i highs = _mm_setzero_si128(), lows = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
        highs = _mm_max_epi16(highs, v);
        lows = _mm_min_epi16(lows, v);
    }
    alignas(16) std::int16_t h[8], l[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(h), highs);
    _mm_store_si128(reinterpret_cast<__m128i*>(l), lows);
    for (int k = 0; k < 8; ++k) {
        high = std::max(high, h[k]);
        low = std::min(low, l[k]);
    }
#endif
    for (; i < count; ++i) {
        std::int16_t s;
        std::memcpy(&s, bytes + 2 * i, sizeof s);
        high = std::max(high, s);
        low = std::min(low, s);
    }
    return std::max<int>(high, -static_cast<int>(low));
}

}  // namespace vexatune
