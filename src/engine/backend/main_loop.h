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
    /// After each frame's logic: whether to draw this frame. Empty draws every frame. A headless
    /// run draws only what it will read back, since drawing costs far more than a frame's logic.
    std::function<bool(double timeSec)> shouldDraw;
    /// After each frame (drawn or not); screenshots of a drawn frame are taken here.
    std::function<void(double timeSec)> afterFrame;
    /// When the loop ends on a frame that was not drawn, draw it, so the backend holds the final
    /// picture (for a screenshot of the last frame).
    bool drawFinalFrame = false;
};

/// Runs until the end; returns the number of frames run.
std::int64_t runMainLoop(Backend& backend, const MainLoopOptions& options);

}  // namespace vexa
