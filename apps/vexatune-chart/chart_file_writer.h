// Writes a chart file as the game's save does, byte for byte, but straight from the chart to the
// disk: the text is never held whole, and a failure says why.
#pragma once

#include <string>

namespace vexatune {

class NoteListModel;
class SongModel;

class ChartFileWriter {
public:
    /// Writes `chart` (with `song`'s length) to `path` through a temporary file in the same
    /// directory, flushed to disk and renamed over the target: a reader, or a kill midway, sees the
    /// old file or the new one, never half of one. False on any failure, the old file left as it
    /// was and `whyNot` naming the file and the system's reason.
    static bool write(NoteListModel& chart, SongModel* song, const std::string& path, std::string* whyNot);
};

}  // namespace vexatune
