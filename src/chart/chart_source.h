// What a chart cache file was made from: the size and modification time of the song's audio file.
// The file name comes from the title and artist alone, so this record is what keeps two songs of
// the same name (or a song whose file was replaced) from being given one chart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexatune {

struct ChartSource {
    /// The cache file's member holding the record, written after "duration": readers that know
    /// only the chart members pass over it.
    static constexpr const char* kMember = "source";
    static constexpr const char* kBytesMember = "bytes";
    static constexpr const char* kModifiedMember = "modifiedNs";

    std::uint64_t bytes = 0;
    /// Nanoseconds since 1970 (UTC), as the file system keeps it.
    std::int64_t modifiedNs = 0;

    /// The record of the regular file at `path` as it is now; none when it cannot be looked at
    /// (missing, not a regular file, a packaged asset named without a leading '/').
    static std::optional<ChartSource> ofFile(const std::string& path);

    bool operator==(const ChartSource&) const = default;
};

}  // namespace vexatune
