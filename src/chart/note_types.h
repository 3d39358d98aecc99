// Kinds of notes and the outcomes of judging them.
#pragma once

#include <cstdint>

namespace vexatune {

enum DJNoteType : std::int32_t {
    DJNoteTypeLongNoteCandidate = 1,  ///< found while a long note is held; dropped or made a tap by the play list
    DJNoteTypeBarLine = 2,
    DJNoteTypeNormal = 3,  ///< an ordinary tap note, the type of every new note
    DJNoteTypeLongNote = 4,
};

/// Ordered from worst to best; 0 means "not judged yet".
enum DJNoteJudgeResult : std::int32_t {
    DJNoteJudgeResultNone = 0,
    DJNoteJudgeResultMiss = 1,
    DJNoteJudgeResultBad = 2,
    DJNoteJudgeResultGood = 3,
    DJNoteJudgeResultGreat = 4,
    DJNoteJudgeResultPerfect = 5,
};

/// Carried by every note for its callers; the game itself never changes it.
using DJNoteState = std::int32_t;

}  // namespace vexatune
