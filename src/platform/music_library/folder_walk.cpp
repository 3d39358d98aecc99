// The music folder walk (see folder_walk.h).
#include "platform/music_library/folder_walk.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace vexatune {

namespace {

/// Lists one folder: its files go to `onFile`, its folders to `subfolders`. The folder is closed
/// when this returns, before any other is opened.
std::error_code listFolder(const std::string& folder, const std::atomic<bool>& stop,
                           const std::function<void(const std::string&)>& onFile, std::vector<std::string>& subfolders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (stop.load(std::memory_order_relaxed)) break;
        // The entry's type comes with the listing; only a folder is looked at again, to tell a link.
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            subfolders.push_back(it->path().string());
        else
            onFile(it->path().string());
    }
    return ec;
}

}  // namespace

FolderWalk walkFolder(const std::string& root, const std::atomic<bool>& stop,
                      const std::function<void(const std::string&)>& onFile) {
    FolderWalk walk;
    walk.failedPath = root;
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) {
        // Not there is a missing folder; anything else (no right to look, an I/O error) is a walk
        // that could not be made.
        const int error = errno;
        walk.outcome = error == ENOENT || error == ENOTDIR ? FolderWalk::Outcome::kNotAFolder
                                                           : FolderWalk::Outcome::kIncomplete;
        walk.error = std::strerror(error);
        return walk;
    }
    if (!S_ISDIR(st.st_mode)) {
        walk.outcome = FolderWalk::Outcome::kNotAFolder;
        walk.error = "not a folder";
        return walk;
    }
    walk.failedPath.clear();
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        if (stop.load(std::memory_order_relaxed)) {
            walk.outcome = FolderWalk::Outcome::kStopped;
            return walk;
        }
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> subfolders;
        const std::error_code ec = listFolder(folder, stop, onFile, subfolders);
        if (ec && walk.outcome == FolderWalk::Outcome::kComplete) {
            walk.outcome = FolderWalk::Outcome::kIncomplete;
            walk.failedPath = folder;
            walk.error = ec.message();
        }
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    if (stop.load(std::memory_order_relaxed)) walk.outcome = FolderWalk::Outcome::kStopped;
    return walk;
}

}  // namespace vexatune
