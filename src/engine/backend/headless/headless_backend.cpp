// Supports: drawing (software renderer), screenshots, manual or system clock, language from $LANG.
// Not supported, logged once: opening URLs (recorded by the director), text input, sound (the audio
// engine keeps its recording backend).
#include "engine/backend/headless/headless_backend.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/backend/sdl/sdl_render_device.h"
#include "engine/core/log.h"
#include "engine/render/image_codec.h"
#include "engine/scene/director.h"

namespace vexa {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() { shutdown(); }

bool HeadlessBackend::init(const BackendConfig& config) {
    manual_ = config.manualClock;
    if (manual_) setCurrentClock(&clock_);
    Director* director = Director::getInstance();
    // Text input, URLs and the language reach the platform through the running backend.
    director->setBackend(this);
    director->setFrameSize(float(config.frameWidth), float(config.frameHeight));
    const Size visible = director->getVisibleSize();
    const int w = config.frameWidth, h = config.frameHeight;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        logError("headless: cannot make a %dx%d frame: %s", w, h, SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        logError("headless: no software renderer: %s", SDL_GetError());
        return false;
    }
    device_ = std::make_unique<SdlRenderDevice>(renderer_);
    device_->setViewport(0, 0, w, h, visible.width, visible.height);
    return true;
}

void HeadlessBackend::shutdown() {
    if (device_) device_->releaseTextures();
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (&currentClock() == &clock_) setCurrentClock(nullptr);
    if (Director::getInstance()->getBackend() == this) Director::getInstance()->setBackend(nullptr);
}

Renderer* HeadlessBackend::getRenderer() { return device_.get(); }

bool HeadlessBackend::readFrame(Image& out) { return device_ && device_->readPixels(out); }

bool HeadlessBackend::saveScreenshot(const std::string& path) {
    Image image;
    if (!readFrame(image)) return false;
    return savePng(image, path);
}

void HeadlessBackend::waitForNextFrame(double intervalSec) {
    if (manual_) {
        clock_.advance(intervalSec * 1000.0);
        return;
    }
    SDL_Delay(static_cast<Uint32>(intervalSec * 1000.0));
}

void HeadlessBackend::openURL(const std::string& url) {
    static bool warned = false;
    if (!warned) {
        warned = true;
        log("headless: URLs are not opened (first: %s)", url.c_str());
    }
}

std::string HeadlessBackend::getLanguageCode() const {
    const char* lang = std::getenv("LANG");
    std::string code = lang && *lang ? std::string(lang).substr(0, 2) : "en";
    if (code == "C" || code == "C." || code.size() < 2) code = "en";
    return code;
}

}  // namespace vexa
