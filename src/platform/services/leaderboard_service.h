// Leaderboards and achievements: sign-in, scores per board, achievements by name. Answers go to the
// installed LeaderboardListener.
#pragma once

#include <string>

namespace vexatune {

class LeaderboardListener;

class LeaderboardService {
public:
    virtual ~LeaderboardService() = default;
    virtual void init() = 0;
    virtual void signin() = 0;
    virtual bool isSignedIn() = 0;
    virtual void submitScore(const std::string& board, long long score) = 0;
    /// The player's own score on `board`; the answer arrives as LeaderboardListener::onMyScore.
    /// `timeSpan` and `collection` select the service's period and audience.
    virtual void getMyScore(const std::string& board, int timeSpan, int collection) = 0;
    virtual void unlockAchievement(const std::string& name) = 0;
    virtual void showAllLeaderboards() = 0;
    /// Not owned; null: nobody hears the answers.
    virtual void setListener(LeaderboardListener* listener) = 0;
};

}  // namespace vexatune
