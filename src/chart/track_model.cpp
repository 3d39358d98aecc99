#include "chart/track_model.h"

#include <mutex>

#include "engine/scene/director.h"

namespace vexatune {

namespace {
// The analysis adds notes on the decoding thread while the main thread may be the first to ask.
std::mutex sharedMutex;
vexa::RefPtr<TrackModel> sharedTrack;
}  // namespace

TrackModel* TrackModel::sharedInstance() {
    std::lock_guard lock(sharedMutex);
    if (!sharedTrack) sharedTrack = create();
    return sharedTrack.get();
}

void TrackModel::purgeSharedInstance() {
    std::lock_guard lock(sharedMutex);
    sharedTrack.reset();
}

float TrackModel::getTrackWidth() { return vexa::Director::getInstance()->getVisibleSize().width; }

float TrackModel::getLaneWidth() { return getTrackWidth() / static_cast<float>(getLaneCount()); }

std::int32_t TrackModel::getTouchedLaneIndex(vexa::Vec2 point) {
    return static_cast<std::int32_t>(point.x / getLaneWidth());
}

}  // namespace vexatune
