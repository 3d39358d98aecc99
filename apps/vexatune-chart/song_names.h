// The title and artist a chart is filed under: the options' when given, else the song's tags,
// else (for the title) the file's name.
#pragma once

#include <optional>
#include <string>

namespace vexatune {

struct SongNames {
    std::string title, artist;
    /// Reads the tags only when an option leaves a name to find.
    static SongNames of(const std::string& file, const std::optional<std::string>& title,
                        const std::optional<std::string>& artist);
    /// The options' names, else the file's name as the title, without reading the tags: for a chart
    /// written to a file named otherwise (--out), where the names end up nowhere.
    static SongNames withoutTags(const std::string& file, const std::optional<std::string>& title,
                                 const std::optional<std::string>& artist);
};

}  // namespace vexatune
