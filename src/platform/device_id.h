// The desktop's device id: a random (version 4) UUID from libuuid, made once and kept in a file.
#pragma once

#include <string>

namespace vexatune {

/// The id kept in the file at `path`, in lower-case hex with hyphens (8-4-4-4-12); one made and
/// written there when the file is missing or holds no such id.
std::string readOrMakeDeviceId(const std::string& path);

}  // namespace vexatune
