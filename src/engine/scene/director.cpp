#include "engine/scene/director.h"

namespace vexa {

Director* Director::getInstance() {
    static Director instance;
    return &instance;
}

void Director::setDesignResolutionSize(float width, float height) { designSize_ = {width, height}; }

void Director::setFrameSize(float width, float height) { frameSize_ = {width, height}; }

Size Director::getVisibleSize() const {
    if (frameSize_.height <= 0 || frameSize_.width <= 0) return designSize_;
    return {frameSize_.width * designSize_.height / frameSize_.height, designSize_.height};
}

float Director::getContentScale() const {
    return designSize_.height > 0 ? frameSize_.height / designSize_.height : 1.0f;
}

void Director::drawFrame() {
    const double now = currentClock().nowMs();
    double dt = lastFrameMs_ < 0 ? animationInterval_ : (now - lastFrameMs_) / 1000.0;
    if (dt < 0) dt = 0;
    lastFrameMs_ = now;
    stepFrame(static_cast<float>(dt));
}

void Director::stepFrame(float dtSec) {
    scheduler_.update(dtSec);
    elapsedSec_ += dtSec;
    ++totalFrames_;
}

void Director::resetForTesting() {
    scheduler_.unscheduleAll();
    scheduler_.update(0);  // drain anything queued for the main thread
    lastFrameMs_ = -1;
    totalFrames_ = 0;
    elapsedSec_ = 0;
    ending_ = false;
    frameSize_ = designSize_ = {640, 1136};
    animationInterval_ = 1.0 / 60.0;
}

}  // namespace vexa
