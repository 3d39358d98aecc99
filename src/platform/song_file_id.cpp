// Song ids from canonical file paths.
#include "platform/song_file_id.h"

#include "platform/fnv1a.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vexatune {

namespace {

constexpr char kFileSongIdPrefix[] = "file:";

}  // namespace

std::string songFileIdOfCanonicalPath(const std::string& canonicalPath) {
    if (canonicalPath.empty()) return {};
    char id[32];
    std::snprintf(id, sizeof id, "%s%016" PRIx64, kFileSongIdPrefix, fnv1a64(canonicalPath));
    return id;
}

std::string songFileId(const std::string& path) {
    if (path.empty() || path.front() != '/') return songFileIdOfCanonicalPath(path);
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    // A path that cannot be resolved (a folder without search permission) is still one song.
    return songFileIdOfCanonicalPath((ec ? std::filesystem::path(path).lexically_normal() : canonical).string());
}

std::string canonicalFolder(const std::string& folder) {
    if (folder.empty()) return folder;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec || canonical.empty() ? folder : canonical.string();
}

}  // namespace vexatune
