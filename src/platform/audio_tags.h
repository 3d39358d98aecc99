// The title, artist and album a song file carries in its tags (ID3, Vorbis comments, RIFF INFO).
#pragma once

#include <string>

namespace vexatune {

struct AudioTags {
    std::string title;
    std::string artist;
    std::string album;
};

/// Each field bounded by boundedTagText (platform/tag_text.h). Empty fields for a file without
/// tags, one TagLib cannot read, or what is not a regular file (a FIFO, a directory, a device),
/// which is never opened.
AudioTags readAudioTags(const std::string& path);

}  // namespace vexatune
