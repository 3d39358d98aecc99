// A resizable, high-DPI-aware window that letterboxes the visible design area, with SDL input and
// SDL2_mixer sound.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/backend.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace vexa {

class SdlRenderDevice;

class SdlBackend final : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    const char* getName() const override { return "sdl"; }
    bool init(const BackendConfig& config) override;
    void shutdown() override;
    void pollEvents() override;
    bool isQuitRequested() const override { return quit_; }
    Renderer* getRenderer() override;
    void present() override;
    bool saveScreenshot(const std::string& path) override;
    void waitForNextFrame(double intervalSec) override;
    void openURL(const std::string& url) override;
    std::string getLanguageCode() const override;
    void setTextInputActive(bool active) override;
    void setFullscreen(bool fullscreen) override;

private:
    void updateViewport();
    void handle(const SDL_Event& e);
    /// Window coordinates (points) to design space.
    bool toDesign(float windowX, float windowY, float& x, float& y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;  // letterboxed area, output pixels
    std::uint64_t nextFrameTicks_ = 0;
    bool ownsVideo_ = false;
};

}  // namespace vexa
