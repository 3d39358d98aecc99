#include "song_names.h"

#include <filesystem>

#include "platform/audio_tags.h"
#include "platform/desktop_host.h"

namespace vexatune {

SongNames SongNames::of(const std::string& file, const std::optional<std::string>& title,
                        const std::optional<std::string>& artist) {
    AudioTags tags;
    // The tag reader searches a file that is no song from end to end for a tag: a large one takes
    // a minute. Such a file fails its chart anyway, so its tags are not read.
    if ((!title || !artist) && fileStartHoldsAudio(file)) tags = readAudioTags(file);
    SongNames names;
    names.title = title ? *title : tags.title;
    if (names.title.empty()) names.title = std::filesystem::path(file).stem().string();
    names.artist = artist ? *artist : tags.artist;
    return names;
}

SongNames SongNames::withoutTags(const std::string& file, const std::optional<std::string>& title,
                                 const std::optional<std::string>& artist) {
    SongNames names;
    names.title = title && !title->empty() ? *title : std::filesystem::path(file).stem().string();
    names.artist = artist ? *artist : std::string();
    return names;
}

}  // namespace vexatune
