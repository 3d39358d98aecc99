#include "engine/backend/main_loop.h"

#include "engine/backend/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"

namespace vexa {

std::int64_t runMainLoop(Backend& backend, const MainLoopOptions& options) {
    Director* director = Director::getInstance();
    director->setBackend(&backend);
    const double startMs = currentClock().nowMs();
    std::int64_t frames = 0;
    while (!director->isEnding() && !backend.isQuitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
        const double t = (currentClock().nowMs() - startMs) / 1000.0;
        backend.pollEvents();
        if (options.beforeFrame) options.beforeFrame(t);
        director->drawFrame();
        if (Renderer* r = backend.getRenderer()) director->render(*r);
        backend.present();
        ++frames;
        if (options.afterFrame) options.afterFrame(t);
        backend.waitForNextFrame(director->getAnimationInterval());
    }
    return frames;
}

}  // namespace vexa
