#include "platform/services/platform_services.h"

#include <memory>

#include "platform/services/desktop/json_lines_analytics.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "platform/services/desktop/url_store_review.h"
#include "platform/services/host_ad_service.h"

namespace vexatune {

namespace {

// One slot per kind: the installed service, else a desktop form made on first use.
template <class Interface, class Default>
struct Slot {
    Interface* installed = nullptr;
    std::unique_ptr<Default> fallback;
    Interface* get() {
        if (installed) return installed;
        if (!fallback) fallback = std::make_unique<Default>();
        return fallback.get();
    }
};

Slot<AnalyticsService, JsonLinesAnalytics> analyticsSlot;
Slot<AdService, HostAdService> adSlot;
Slot<LeaderboardService, LocalLeaderboard> leaderboardSlot;
Slot<StoreReviewService, UrlStoreReview> reviewSlot;

}  // namespace

AnalyticsService* PlatformServices::analytics() { return analyticsSlot.get(); }
AdService* PlatformServices::ads() { return adSlot.get(); }
LeaderboardService* PlatformServices::leaderboard() { return leaderboardSlot.get(); }
StoreReviewService* PlatformServices::storeReview() { return reviewSlot.get(); }

void PlatformServices::setAnalytics(AnalyticsService* service) { analyticsSlot.installed = service; }
void PlatformServices::setAds(AdService* service) { adSlot.installed = service; }
void PlatformServices::setLeaderboard(LeaderboardService* service) { leaderboardSlot.installed = service; }
void PlatformServices::setStoreReview(StoreReviewService* service) { reviewSlot.installed = service; }

void PlatformServices::reset() {
    analyticsSlot = {};
    adSlot = {};
    leaderboardSlot = {};
    reviewSlot = {};
}

}  // namespace vexatune
