// Leaderboards and achievements on the desktop: the player's best score per board and the unlocked
// achievements, kept in a JSON file in the writable directory and rewritten atomically at each change.
// The local player is always signed in.
//
// File: {"boards": {"<board>": best score, ...}, "achievements": ["<name>", ...]}
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/services/leaderboard_service.h"

namespace vexatune {

class LocalLeaderboard : public LeaderboardService {
public:
    static constexpr const char* kDefaultFileName = "leaderboard.json";

    explicit LocalLeaderboard(std::string fileName = kDefaultFileName) : fileName_(std::move(fileName)) {}

    void init() override {}
    void signin() override;
    bool isSignedIn() override { return true; }
    /// Keeps the higher of the stored best and `score`; the listener hears whether it was written.
    void submitScore(const std::string& board, long long score) override;
    /// Answers at once with the stored best, or onMyScoreError when the board has none.
    void getMyScore(const std::string& board, int timeSpan, int collection) override;
    void unlockAchievement(const std::string& name) override;
    /// Logs every board's best and the achievements (there is no leaderboard screen on the desktop).
    void showAllLeaderboards() override;
    void setListener(LeaderboardListener* listener) override { listener_ = listener; }

    std::string filePath() const;
    /// The stored best of `board`; -1 when none.
    long long bestScore(const std::string& board) const;
    bool isUnlocked(const std::string& name) const;

private:
    struct Record {
        std::map<std::string, long long> boards;
        std::set<std::string> achievements;
    };
    Record load() const;
    bool save(const Record& record) const;

    std::string fileName_;
    LeaderboardListener* listener_ = nullptr;
};

}  // namespace vexatune
