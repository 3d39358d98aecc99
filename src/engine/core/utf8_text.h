// UTF-8 read strictly, and where one character ends and the next begins: a letter with the marks
// that complete it (accents, vowel signs, joiners) is one character to the reader, and text is
// only ever cut between such characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexa::utf8 {

constexpr char32_t kReplacementCharacter = 0xFFFD;

/// The code point at `i`, moving `i` past it. A byte that does not start a well-formed sequence
/// (a stray continuation byte, an overlong form, a surrogate, a sequence cut short) gives U+FFFD
/// and moves `i` on by that one byte.
char32_t decode(std::string_view text, std::size_t& i);

void append(std::string& out, char32_t cp);

/// Whether a reader sees `before` and `after` as two characters (a grapheme cluster boundary
/// between them): false before a combining mark or joiner and after a zero-width joiner.
bool breaksBetween(char32_t before, char32_t after);

/// The end of the character (grapheme cluster) that starts at byte `i`; text.size() at most.
std::size_t clusterEnd(std::string_view text, std::size_t i);

}  // namespace vexa::utf8
