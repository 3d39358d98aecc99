// A perfect player for demos and tests. It plays through the real touch path: a touch goes into
// the engine's event dispatcher on a note's lane on the first frame that reaches its sync time, is
// held across a long note and lifted after its tail; each lane has a finger of its own, so double
// notes get two.
#pragma once

#include <vector>

#include "chart/note_list_model.h"

namespace vexatune {

class Autoplay {
public:
    /// How long a tap stays down, in seconds.
    static constexpr double kTapHoldSec = 0.05;
    /// How long a long note stays held after its tail, so the stage counts the tail held.
    static constexpr double kTailHoldSec = 0.05;

    /// Plans the touches from the play list (replacing any plan before); call before the stage
    /// takes notes from the list.
    void plan(NoteArray* playList);
    /// Sends the touches due by `playTimeSec` (call before the frame's logic).
    void applyInput(double playTimeSec);
    /// Touch id used for `lane`: the lane keys' ids, as if D F J K were pressed.
    static int touchIdForLane(int lane);

private:
    struct Press {
        double downSec;
        double upSec;
    };
    struct Finger {
        std::vector<Press> presses;
        std::size_t next = 0;
        bool down = false;
    };
    static constexpr int kLanes = 4;
    Finger fingers_[kLanes];
};

}  // namespace vexatune
