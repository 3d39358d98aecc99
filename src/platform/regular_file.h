// The first check of every decode and probe: whether a path names a file with something in it.
#pragma once

#include <string>

namespace vexatune {

bool isNonEmptyRegularFile(const std::string& path);

}  // namespace vexatune
