// Writes a chart file as the game's save does, byte for byte, but straight from the chart to the
// disk: the text is never held whole, and a failure says why.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vexatune {

class ChartFileWriter {
public:
    /// Hands the text to the sink piece by piece; false when the sink refused a piece.
    using TextSource = std::function<bool(const std::function<bool(const char*, std::size_t)>& sink)>;

    /// Writes the text `source` makes (NoteListModel::writeCacheText) to `path` through a temporary
    /// file in the same directory, flushed to disk and renamed over the target: a reader, or a kill
    /// midway, sees the old file or the new one, never half of one. False on any failure, the old
    /// file left as it was and `whyNot` naming the file and the system's reason.
    static bool write(const std::string& path, const TextSource& source, std::string* whyNot);
};

}  // namespace vexatune
