// The file system as the game sees it: the writable directory, resource search paths, whole-file
// reads and atomic writes.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class FileUtils {
public:
    static FileUtils* getInstance();

    /// The writable directory, always ending in '/'. Defaults to $VEXATUNE_DATA_DIR, else
    /// $XDG_DATA_HOME/vexatune/, else ~/.local/share/vexatune/; created on first use.
    std::string getWritablePath();
    /// Sets (and creates) the writable directory and removes the temporaries that writes of
    /// earlier, killed processes left there.
    void setWritablePath(const std::string& dir);
    /// Removes the files "<name>.tmp-<pid>-<n>" of writeStringToFile in `dir` (not below it) whose
    /// process no longer runs; returns how many went. Nothing else is touched.
    int removeStaleTemporaries(const std::string& dir) const;

    /// Directories searched, in order, for relative resource names.
    void setSearchPaths(const std::vector<std::string>& dirs);
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// An absolute path is returned as it is; a relative name resolves to the first search path
    /// holding it. Empty when no such file exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// The whole file (a resource name or a path) as text; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    /// Writes `text` to `path` through a temporary file in the same directory, flushed to disk and
    /// renamed over the target, so a reader never sees half a file. False on any failure, with the
    /// old file left as it was; `whyNot` (may be null) then receives the step and the system's
    /// reason ("cannot create /dir/name.tmp-12-34: Read-only file system").
    bool writeStringToFile(const std::string& text, const std::string& path, std::string* whyNot = nullptr) const;
    bool removeFile(const std::string& path) const;
    bool createDirectories(const std::string& dir) const;

private:
    std::string writablePath_;
    std::vector<std::string> searchPaths_;
};

}  // namespace vexa
