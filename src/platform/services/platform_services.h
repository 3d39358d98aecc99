// Where the game finds the platform's services by kind. Each slot holds the service a host
// installed, or else the desktop form, made on first use. Main thread only.
#pragma once

namespace vexatune {

class AdService;
class AnalyticsService;
class LeaderboardService;
class StoreReviewService;

class PlatformServices {
public:
    /// Never null.
    static AnalyticsService* analytics();
    static AdService* ads();
    static LeaderboardService* leaderboard();
    static StoreReviewService* storeReview();

    /// Installs a service (not owned; it must outlive its use). Null goes back to the desktop form.
    static void setAnalytics(AnalyticsService* service);
    static void setAds(AdService* service);
    static void setLeaderboard(LeaderboardService* service);
    static void setStoreReview(StoreReviewService* service);

    /// Uninstalls every service and drops the desktop forms; the next use makes fresh ones.
    static void reset();
};

}  // namespace vexatune
