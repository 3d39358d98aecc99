// The walk over a music folder for a scan: every file under it, with one folder open at a time (a
// deep tree never runs out of file handles), and whether every folder under it could be listed.
#pragma once

#include <atomic>
#include <functional>
#include <string>

struct stat;

namespace vexatune {

/// A file the walk found, with the folder it was listed from still open.
struct FoundFile {
    const std::string& path;
    int folderFd;
    const char* name;
    /// The entry's status, through a link (as stat(2) gives it), looked up relative to its open
    /// folder: no walk down the whole path for every file.
    bool status(struct stat& st) const;
};

struct FolderWalk {
    enum class Outcome {
        kComplete,    // every folder under the root was listed
        kNotAFolder,  // nothing at the root, or a plain file: nothing was walked
        kIncomplete,  // a folder could not be listed (the first is `failedPath`); the rest were walked
        kStopped,     // the stop flag was raised
    };
    Outcome outcome = Outcome::kComplete;
    std::string failedPath;
    std::string error;
};

/// Calls `onFile` with every entry under `root` that is not a folder, links included. Links to
/// folders are not followed, so a link cycle cannot make the walk endless.
FolderWalk walkFolder(const std::string& root, const std::atomic<bool>& stop,
                      const std::function<void(const FoundFile& file)>& onFile);

}  // namespace vexatune
