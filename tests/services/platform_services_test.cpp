// The desktop forms of the platform services: analytics lines, the local leaderboard file, the
// review page.
#include <sstream>

#include <rapidjson/document.h>

#include "platform/services/analytics_service.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "platform/services/desktop/url_store_review.h"
#include "platform/services/leaderboard_listener.h"
#include "platform/services/store_review_service.h"
#include "services/support/services_fixture.h"

namespace vexatune::testing {
namespace {

using PlatformServicesTest = ServicesTest;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(PlatformServicesTest, AnalyticsAppendsOneObjectPerLineWithTheUser) {
    AnalyticsService* analytics = PlatformServices::analytics();
    analytics->init();
    analytics->setUser("player-1");
    analytics->logScreen("StageScene");
    analytics->logEvent("Game", "Play", "Hard\nBooster\"On", 1);

    const std::vector<std::string> lines = linesOf(readWritable("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 3u) << "expected 3 lines, got " << lines.size();
    rapidjson::Document screen, event;
    screen.Parse(lines[1].c_str());
    event.Parse(lines[2].c_str());
    ASSERT_TRUE(screen.IsObject() && event.IsObject());
    EXPECT_STREQ(screen["type"].GetString(), "screen");
    EXPECT_STREQ(screen["name"].GetString(), "StageScene");
    EXPECT_STREQ(screen["user"].GetString(), "player-1");
    EXPECT_TRUE(screen["time"].IsInt64());
    EXPECT_STREQ(event["label"].GetString(), "Hard\nBooster\"On") << "outside text stays inside its member";
    EXPECT_EQ(event["value"].GetInt64(), 1);
}

struct HeardScores : LeaderboardListener {
    void onScoreSubmitted(const std::string& board, long long score, bool ok) override {
        submitted.push_back(board + "=" + std::to_string(score) + (ok ? "" : " failed"));
    }
    void onMyScore(const std::string& board, long long score) override {
        mine.push_back(board + "=" + std::to_string(score));
    }
    void onMyScoreError(const std::string& board) override { mine.push_back(board + " none"); }
    std::vector<std::string> submitted, mine;
};

TEST_F(PlatformServicesTest, LocalLeaderboardKeepsTheBestScoreAndAchievementsAcrossRestarts) {
    HeardScores heard;
    {
        LocalLeaderboard board;
        board.setListener(&heard);
        EXPECT_TRUE(board.isSignedIn());
        board.getMyScore("MaxScore", 10, 10);
        board.submitScore("MaxScore", 5000);
        board.submitScore("MaxScore", 3000);  // lower: the best stays
        board.unlockAchievement("Perfect");
        board.unlockAchievement("Perfect");
        board.getMyScore("MaxScore", 10, 10);
    }
    EXPECT_EQ(heard.mine, (std::vector<std::string>{"MaxScore none", "MaxScore=5000"}));
    EXPECT_EQ(heard.submitted, (std::vector<std::string>{"MaxScore=5000", "MaxScore=3000"}));

    LocalLeaderboard reopened;
    EXPECT_EQ(reopened.bestScore("MaxScore"), 5000);
    EXPECT_TRUE(reopened.isUnlocked("Perfect"));
    EXPECT_FALSE(reopened.isUnlocked("AllCombo"));
    EXPECT_EQ(readWritable("leaderboard.json"), R"({"boards":{"MaxScore":5000},"achievements":["Perfect"]})");
}

TEST_F(PlatformServicesTest, LeaderboardThatCannotBeWrittenSaysSo) {
    HeardScores heard;
    LocalLeaderboard board;
    board.setListener(&heard);
    // A directory in the file's place: the rename over it fails.
    ASSERT_TRUE(vexa::FileUtils::getInstance()->createDirectories(writablePath() + "leaderboard.json"));
    board.submitScore("MaxScore", 900);
    EXPECT_EQ(heard.submitted, (std::vector<std::string>{"MaxScore=900 failed"}));
}

TEST_F(PlatformServicesTest, ReviewOpensTheReviewPageAndInstalledServicesTakeOver) {
    PlatformServices::storeReview()->rate();
    const auto& urls = vexa::Director::getInstance()->getOpenedURLs();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], UrlStoreReview::kDefaultReviewURL);

    UrlStoreReview other("https://example.org/rate");
    PlatformServices::setStoreReview(&other);
    EXPECT_EQ(PlatformServices::storeReview(), &other);
    PlatformServices::setStoreReview(nullptr);
    EXPECT_NE(PlatformServices::storeReview(), &other) << "null goes back to the desktop form";
}

}  // namespace
}  // namespace vexatune::testing
