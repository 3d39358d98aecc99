// What the music library keeps of one audio file: its tags, its length and its album picture.
#pragma once

#include <string>

namespace vexatune {

struct SongFileInfo {
    /// TagLib recognised the file as audio of a known format.
    bool playable = false;
    std::string title;
    std::string artist;
    std::string album;
    double durationSec = 0.0;
    /// The bytes of the front cover (else the first picture) and their MIME type; empty when none.
    std::string picture;
    std::string pictureMimeType;
};

/// Reads `path` without ever writing to it; its tags are bounded as readAudioTags bounds them. A
/// title-less file is titled with its file name without the extension, as the chart tool names
/// it, so both find the same chart files.
SongFileInfo readSongFile(const std::string& path);

/// Whether the name ends in an extension of a format the desktop host decodes (case ignored).
bool hasAudioFileExtension(const std::string& path);

}  // namespace vexatune
