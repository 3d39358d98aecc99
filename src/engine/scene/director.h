// Runs the frame loop: reads the clock, ticks the scheduler, and knows the visible design space.
#pragma once

#include "engine/core/clock.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"

namespace vexa {

class Director {
public:
    static Director* getInstance();

    /// The design resolution; with the fixed-height policy the visible height is always the design
    /// height and the visible width follows the frame's aspect ratio.
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return designSize_; }
    /// The size of the window or screen in pixels.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    /// Design points to frame pixels.
    float getContentScale() const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    Scheduler* getScheduler() { return &scheduler_; }

    /// One frame whose delta is measured on the current clock since the previous frame
    /// (the animation interval for the very first frame).
    void drawFrame();
    /// One frame with an explicit delta, for headless runs and tests.
    void stepFrame(float dtSec);
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    /// Seconds of frame time run so far.
    double getElapsedSec() const { return elapsedSec_; }

    /// Asks the main loop to end after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    /// Puts time and frame counters back to their start; tests call it between cases.
    void resetForTesting();

private:
    Size designSize_{640, 1136};
    Size frameSize_{640, 1136};
    double animationInterval_ = 1.0 / 60.0;
    Scheduler scheduler_;
    double lastFrameMs_ = -1;
    std::uint64_t totalFrames_ = 0;
    double elapsedSec_ = 0;
    bool ending_ = false;
};

}  // namespace vexa
