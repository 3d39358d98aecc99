#include "song_names.h"

#include <filesystem>

#include "platform/audio_tags.h"

namespace vexatune {

SongNames SongNames::of(const std::string& file, const std::optional<std::string>& title,
                        const std::optional<std::string>& artist) {
    AudioTags tags;
    if (!title || !artist) tags = readAudioTags(file);
    SongNames names;
    names.title = title ? *title : tags.title;
    if (names.title.empty()) names.title = std::filesystem::path(file).stem().string();
    names.artist = artist ? *artist : tags.artist;
    return names;
}

}  // namespace vexatune
