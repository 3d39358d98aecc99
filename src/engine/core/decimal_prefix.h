// Reading a number from outside text the way atoi does, without atoi's overflow.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

namespace vexa {

/// The decimal prefix of `text` as atoi reads it (leading space and a sign allowed; "12 songs" is
/// 12, "many" 0), held to the int range instead of overflowing.
inline std::int32_t decimalPrefix(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace vexa
