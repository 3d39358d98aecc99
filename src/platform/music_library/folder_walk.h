// The walk over a music folder for a scan: every file under it, with one folder open at a time (a
// deep tree never runs out of file handles), and whether every folder under it could be listed.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace vexatune {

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

/// Calls `onFile` with the path of every entry under `root` that is not a folder, links included.
/// Links to folders are not followed, so a link cycle cannot make the walk endless.
FolderWalk walkFolder(const std::string& root, const std::atomic<bool>& stop,
                      const std::function<void(const std::string& path)>& onFile);

}  // namespace vexatune
