#include "engine/backend/scene_screenshots.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"

namespace vexa {

SceneScreenshots::SceneScreenshots(std::string directory, int settleFrames)
    : directory_(std::move(directory)), settleFrames_(settleFrames < 0 ? 0 : settleFrames) {}

std::string SceneScreenshots::nextFileName(const Scene& scene) const {
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", saved_ + 1);
    return std::string(number) + scene.getTypeName() + ".png";
}

bool SceneScreenshots::frameDue() {
    Scene* running = Director::getInstance()->getRunningScene();
    // A fade is running: the scene it brings in has not arrived yet.
    if (!running || dynamic_cast<TransitionScene*>(running)) return false;
    if (running != seen_) {
        seen_ = running;
        framesSinceArrival_ = 0;
    } else if (framesSinceArrival_ >= 0) {
        ++framesSinceArrival_;
    }
    if (framesSinceArrival_ < settleFrames_) return false;
    if (framesSinceArrival_ == settleFrames_) {
        due_ = true;
        dueName_ = nextFileName(*running);
        framesSinceArrival_ = -1;  // one picture per arrival
    }
    return due_;
}

bool SceneScreenshots::saveDue(Backend& backend) {
    if (!due_) return true;
    due_ = false;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    const std::string path = (std::filesystem::path(directory_) / dueName_).string();
    if (!backend.saveScreenshot(path)) {
        logWarning("cannot write the scene picture %s", path.c_str());
        return false;
    }
    ++saved_;
    return true;
}

}  // namespace vexa
