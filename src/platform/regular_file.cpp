#include "platform/regular_file.h"

#include <sys/stat.h>

namespace vexatune {

bool isNonEmptyRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace vexatune
