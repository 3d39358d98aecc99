// The id under which a song played from an audio file keeps its best rank, the same whether the
// file was found by the music library's scan or dropped on the window.
#pragma once

#include <string>

namespace vexatune {

/// "file:" followed by 16 hex digits of a 64-bit FNV-1a hash of `canonicalPath`, taken as it is.
/// A hash, not the path: the id goes into the results file, which stays short and plain ASCII
/// whatever bytes a file name holds. An empty path gives an empty id.
std::string songFileIdOfCanonicalPath(const std::string& canonicalPath);

/// The id of the file at `path`, made canonical first (weakly_canonical), so every spelling of one
/// file (relative, through a symbolic link, with "..") is one song. A path that cannot be resolved
/// is taken lexically normalised; one not starting with '/' (a packaged asset) is hashed as it is.
std::string songFileId(const std::string& path);

/// `folder` made canonical, so the paths a walk under it finds are canonical too (except links to
/// files); `folder` itself when it cannot be resolved.
std::string canonicalFolder(const std::string& folder);

}  // namespace vexatune
