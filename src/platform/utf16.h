// Text between the game's UTF-8 and the UTF-16 of Java strings. JNI's own "UTF" calls use a
// modified UTF-8 that spells 4-byte characters (emoji, many CJK extensions) as two 3-byte halves
// and aborts on bytes that are not UTF-8 at all, so the bridge converts through UTF-16 instead.
#pragma once

#include <string>
#include <string_view>

namespace vexatune {

/// Each ill-formed sequence (a stray byte, a truncated or over-long sequence, an encoded
/// surrogate, a value past U+10FFFF) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
/// An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace vexatune
