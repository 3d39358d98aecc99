#include "stage/stage_play_listener.h"

namespace vexatune {

namespace {
StagePlayListener* gListener = nullptr;
}

void setStagePlayListener(StagePlayListener* listener) { gListener = listener; }
StagePlayListener* getStagePlayListener() { return gListener; }

}  // namespace vexatune
