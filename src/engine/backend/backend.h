// One interface every platform backend implements (sdl: a window; headless: none). Time and input
// enter the engine only through it. A backend that lacks a feature logs once and carries on.
#pragma once

#include <string>

#include "engine/core/clock.h"

namespace vexa {

class Renderer;

struct BackendConfig {
    std::string title = "Vexatune";
    /// The design frame in pixels before any window scaling (the visible size follows from it).
    int frameWidth = 640;
    int frameHeight = 1136;
    /// Headless only: step a manual clock by the animation interval each frame instead of reading the
    /// system clock.
    bool manualClock = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* getName() const = 0;
    /// Opens the window (or the off-screen surface) and the sound device. False on failure.
    virtual bool init(const BackendConfig& config) = 0;
    virtual void shutdown() = 0;

    /// Pumps the platform's events into the director's dispatcher; input in design coordinates.
    virtual void pollEvents() = 0;
    /// True once the user asked to close the window.
    virtual bool isQuitRequested() const = 0;

    virtual Renderer* getRenderer() = 0;
    /// Shows the frame just drawn.
    virtual void present() = 0;
    /// Writes the last drawn frame as a PNG. False on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
    /// Waits until the next frame is due (or, on a manual clock, moves the clock to it).
    virtual void waitForNextFrame(double intervalSec) = 0;

    virtual void openURL(const std::string& url) = 0;
    /// Two-letter code of the user's language ("en" when unknown).
    virtual std::string getLanguageCode() const = 0;
    /// Starts or stops delivering typed text.
    virtual void setTextInputActive(bool active) = 0;
    /// Fills the screen with the window, or gives it back its size; without a window nothing happens.
    virtual void setFullscreen(bool fullscreen) { (void)fullscreen; }
};

}  // namespace vexa
