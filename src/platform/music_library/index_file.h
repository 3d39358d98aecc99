// What an SQLite failure says about the music library's index file, and the file work that answers
// it: a damaged index is set aside with its journal files so a new one can be made in its place.
#pragma once

#include <string>

namespace vexatune {

/// Appended to the index's name (and before the -wal, -shm and -journal suffixes) when it is set aside.
constexpr const char* kSetAsideSuffix = ".corrupt";

/// The file's content is broken (pages overwritten, not a database, cut short): only a new index
/// helps. A busy or read-only file is not damage.
bool isIndexDamage(int sqliteCode);
/// The index or its folder cannot be written (a read-only file system or file, or a WAL index
/// whose -shm cannot be made): it can still be read.
bool isIndexUnwritable(int sqliteCode);

/// Moves `path` and its -wal, -shm and -journal to `path` + kSetAsideSuffix (with the same
/// suffixes), replacing every file set aside before. The journals go first: a -wal left beside a
/// new index would be played into it. False, with the reason in `why`, when the index itself
/// cannot be moved.
bool setIndexAside(const std::string& path, std::string& why);

/// A "file:" URI that opens `path` read-only. `immutable` reads the file as it stands, without a
/// -shm (which a read-only folder cannot hold) and without a -wal's content.
std::string readOnlyIndexUri(const std::string& path, bool immutable);

/// Which file is at `path` (device and inode; 0 and 0 when none), to tell whether the index there
/// is still the one this program opened or one another program has made since.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity fileIdentityOf(const std::string& path);

}  // namespace vexatune
