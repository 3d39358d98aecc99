// How much of a song file's tag text the game keeps. Tags are outside text: a damaged or hostile
// file may carry megabytes in one field, and every list row, search and chart file name is built
// from what is kept here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TagLib {
class Tag;
}

namespace vexatune {

struct AudioTags;

/// The most characters (Unicode code points) of a title, artist or album kept from a tag.
constexpr std::size_t kMaxTagCharacters = 500;

/// `text` as well-formed UTF-8 of at most kMaxTagCharacters characters. A byte that does not
/// start a well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a
/// sequence cut short) becomes U+FFFD and counts as one character. A longer text is cut at a
/// character boundary, and never between a letter and the marks that complete it (combining
/// accents, vowel signs, joiners), so what is kept reads as a prefix of the original.
std::string boundedTagText(std::string_view text);

/// The title, artist and album of `tag`, each bounded as above. Both tag readers (the music
/// library's scan and a song handed in by itself) go through it, so a song's chart file gets the
/// same name whichever found it.
AudioTags boundedTags(const TagLib::Tag& tag);

}  // namespace vexatune
