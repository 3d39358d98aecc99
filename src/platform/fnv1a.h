// 64-bit FNV-1a: short, stable names and ids made from text (file names of pictures and charts,
// song ids). Not for anything that must resist a chosen input.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexatune {

constexpr std::uint64_t kFnv1aOffsetBasis = 0xcbf29ce484222325ULL;

/// `hash` carried on over `bytes`; start from kFnv1aOffsetBasis, or chain several texts.
inline std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = kFnv1aOffsetBasis) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace vexatune
