// A music folder of small generated songs for the library tests and the scan benchmark.
#pragma once

#include <string>

namespace vexatune::testing {

struct SongTags {
    std::string title;
    std::string artist;
    std::string album;
    /// Bytes of a picture to embed as the front cover ("" for none).
    std::string picture;
};

/// A short MP3 (a committed fixture) at `path` carrying `tags` as ID3v2 (none at all when every
/// field is empty).
bool writeTaggedMp3(const std::string& path, const SongTags& tags);
/// A short FLAC at `path` carrying `tags` as Vorbis comments and a FLAC picture.
bool writeTaggedFlac(const std::string& path, const SongTags& tags);
/// A 1 x 1 PNG.
std::string tinyPng();

}  // namespace vexatune::testing
