// The store's rating prompt.
#pragma once

namespace vexatune {

class StoreReviewService {
public:
    virtual ~StoreReviewService() = default;
    virtual void init() = 0;
    /// Asks the player to rate the game.
    virtual void rate() = 0;
};

}  // namespace vexatune
