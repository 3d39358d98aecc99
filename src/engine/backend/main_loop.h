// The frame loop every program runs: input, one frame of logic, drawing, presenting, pacing.
#pragma once

#include <cstdint>
#include <functional>

namespace vexa {

class Backend;

struct MainLoopOptions {
    /// Stop after this many frames (negative: until the director ends or the window closes).
    std::int64_t maxFrames = -1;
    /// Before each frame's logic, with the seconds since the loop started (scripts feed input here).
    std::function<void(double timeSec)> beforeFrame;
    /// After each frame is drawn (screenshots of that frame are taken here).
    std::function<void(double timeSec)> afterFrame;
};

/// Runs until the end; returns the number of frames run.
std::int64_t runMainLoop(Backend& backend, const MainLoopOptions& options);

}  // namespace vexa
