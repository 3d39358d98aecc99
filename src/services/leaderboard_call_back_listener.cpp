#include "services/leaderboard_call_back_listener.h"

#include "platform/services/leaderboard_service.h"
#include "platform/services/platform_services.h"

namespace vexatune {

namespace {
vexa::RefPtr<LeaderboardCallBackListener> sharedListener;
}

LeaderboardCallBackListener* LeaderboardCallBackListener::sharedInstance() {
    if (!sharedListener) sharedListener = vexa::makeRef<LeaderboardCallBackListener>();
    return sharedListener.get();
}

void LeaderboardCallBackListener::purgeSharedInstance() { sharedListener.reset(); }

void LeaderboardCallBackListener::onMyScore(const std::string&, long long score) {
    PlatformServices::leaderboard()->submitScore(kPerfectClearBoard, score + 1);
}

}  // namespace vexatune
