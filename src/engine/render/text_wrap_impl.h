// Line wrapping shared by the TTF rasterizer and bitmap-font labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

namespace text_detail {

/// Bytes of the UTF-8 sequence that starts with `lead`.
inline std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

inline std::uint32_t decodeAt(const std::string& s, std::size_t i, std::size_t len) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (len == 1) return c;
    std::uint32_t cp = c & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

/// Scripts written without spaces between words: a line may break after any of their characters.
inline bool breaksAnywhere(std::uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

}  // namespace text_detail

template <class Measure>
std::vector<std::string> wrapText(const std::string& utf8, float boxWidth, Measure measure) {
    using namespace text_detail;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t nl = utf8.find('\n', start);
        const std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (boxWidth <= 0) {
            lines.push_back(para);
        } else {
            // Units: a word with the spaces before it, or one character of a script without spaces.
            std::vector<std::string> units;
            std::string cur;
            for (std::size_t i = 0; i < para.size();) {
                const std::size_t len = utf8Length(static_cast<unsigned char>(para[i]));
                const std::uint32_t cp = decodeAt(para, i, len);
                const std::string ch = para.substr(i, len);
                if (cp == ' ') {
                    if (!cur.empty() && cur.back() != ' ') { units.push_back(cur); cur.clear(); }
                    cur += ch;
                } else if (breaksAnywhere(cp)) {
                    cur += ch;
                    units.push_back(cur);
                    cur.clear();
                } else {
                    cur += ch;
                }
                i += len;
            }
            if (!cur.empty()) units.push_back(cur);
            std::string line;
            for (std::string unit : units) {
                if (line.empty()) {
                    // Spaces at the start of a wrapped line are dropped.
                    if (!lines.empty() || !line.empty()) {
                        const auto first = unit.find_first_not_of(' ');
                        if (first == std::string::npos) continue;
                    }
                }
                if (measure(line + unit) <= boxWidth || line.empty()) {
                    if (line.empty() && measure(unit) > boxWidth) {
                        // A single unit wider than the box: split it by characters.
                        std::string piece;
                        for (std::size_t i = 0; i < unit.size();) {
                            const std::size_t len = utf8Length(static_cast<unsigned char>(unit[i]));
                            const std::string ch = unit.substr(i, len);
                            if (!piece.empty() && measure(piece + ch) > boxWidth) {
                                lines.push_back(piece);
                                piece.clear();
                            }
                            piece += ch;
                            i += len;
                        }
                        line = piece;
                    } else {
                        line += unit;
                    }
                } else {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    lines.push_back(line);
                    const auto first = unit.find_first_not_of(' ');
                    line = first == std::string::npos ? std::string() : unit.substr(first);
                }
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace vexa
