// The audio file's size and modification time, read with one stat().
#include "chart/chart_source.h"

#include <sys/stat.h>

namespace vexatune {

std::optional<ChartSource> ChartSource::ofFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    ChartSource source;
    source.bytes = static_cast<std::uint64_t>(st.st_size);
    source.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return source;
}

}  // namespace vexatune
