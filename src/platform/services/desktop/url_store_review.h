// The rating prompt on the desktop: the game's review page in the system's browser.
#pragma once

#include <string>

#include "platform/services/store_review_service.h"

namespace vexatune {

class UrlStoreReview : public StoreReviewService {
public:
    static constexpr const char* kDefaultReviewURL = "https://vexatune.app/review";

    explicit UrlStoreReview(std::string url = kDefaultReviewURL) : url_(std::move(url)) {}
    void init() override {}
    /// Opens the review page through the director.
    void rate() override;
    const std::string& getURL() const { return url_; }

private:
    std::string url_;
};

}  // namespace vexatune
