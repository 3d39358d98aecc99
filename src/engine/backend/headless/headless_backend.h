// No window, no sound device: frames are drawn by SDL's software renderer into memory, time comes
// from a manual clock (one animation interval per frame) or the system clock.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/backend.h"
#include "engine/core/image.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace vexa {

class SdlRenderDevice;

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;
    const char* getName() const override { return "headless"; }
    bool init(const BackendConfig& config) override;
    void shutdown() override;
    void pollEvents() override {}
    bool isQuitRequested() const override { return false; }
    Renderer* getRenderer() override;
    void present() override {}
    bool saveScreenshot(const std::string& path) override;
    /// The last drawn frame's pixels.
    bool readFrame(Image& out);
    void waitForNextFrame(double intervalSec) override;
    void openURL(const std::string& url) override;
    std::string getLanguageCode() const override;
    void setTextInputActive(bool) override {}

    /// The manual clock when one is used (null otherwise).
    ManualClock* getManualClock() { return manual_ ? &clock_ : nullptr; }

private:
    ManualClock clock_;
    bool manual_ = true;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
};

}  // namespace vexa
