// A note as the analysis places it: only the fields it reads back and a chart file keeps, 32 bytes
// against a NoteModel's 184, so a long song's chart costs little memory while it is being made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "chart/note_types.h"

namespace vexatune {

struct ChartNote {
    double syncTimeSec = 0;
    double longNoteDurationSec = 0;
    std::int32_t laneIndex = 0;
    DJNoteType noteType = DJNoteTypeNormal;
    /// Found while a long note was held (noteType DJNoteTypeLongNoteCandidate until the long note
    /// is cancelled).
    bool isCandidate = false;
};

static_assert(sizeof(ChartNote) <= 32, "a chart being made holds one ChartNote per note");

/// The notes of one difficulty in the order they were placed. A note's address stays valid while
/// notes are appended (the detector keeps the last note while it adds the next ones).
class ChartNoteList {
public:
    /// A tap note at `syncTimeSec` on `laneIndex`, the type every new note has.
    ChartNote& append(double syncTimeSec, int laneIndex) {
        ChartNote& note = notes_.emplace_back();
        note.syncTimeSec = syncTimeSec;
        note.laneIndex = laneIndex;
        return note;
    }
    std::size_t count() const { return notes_.size(); }
    bool empty() const { return notes_.empty(); }
    ChartNote& at(std::size_t index) { return notes_[index]; }
    const ChartNote& at(std::size_t index) const { return notes_[index]; }
    /// The last note, or null for an empty list.
    ChartNote* back() { return notes_.empty() ? nullptr : &notes_.back(); }
    void clear() { notes_.clear(); }

    auto begin() const { return notes_.begin(); }
    auto end() const { return notes_.end(); }

private:
    // A deque: appending never moves a note, and memory grows in small blocks instead of doubling.
    std::deque<ChartNote> notes_;
};

}  // namespace vexatune
