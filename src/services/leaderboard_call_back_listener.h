// A leaderboard listener that answers the player's own score by submitting it plus one to
// "PerfectClear"; every other answer is ignored. Nothing installs it by default.
#pragma once

#include "engine/scene/layer_color.h"
#include "platform/services/leaderboard_listener.h"

namespace vexatune {

class LeaderboardCallBackListener : public vexa::LayerColor, public LeaderboardListener {
public:
    static constexpr const char* kPerfectClearBoard = "PerfectClear";

    static LeaderboardCallBackListener* sharedInstance();
    static void purgeSharedInstance();
    const char* getTypeName() const override { return "LeaderboardCallBackListener"; }

    void onMyScore(const std::string& board, long long score) override;
};

}  // namespace vexatune
