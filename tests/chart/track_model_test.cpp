#include "chart/track_model.h"

#include <gtest/gtest.h>

#include "support/fresh_game_state.h"

namespace vexatune {
namespace {

class TrackModelTest : public FreshGameState {};

TEST_F(TrackModelTest, LanesSplitTheVisibleWidth) {
    setVisibleWidth(720);
    TrackModel* track = TrackModel::sharedInstance();
    EXPECT_EQ(track->getLaneCount(), 4);
    EXPECT_EQ(track->getTrackWidth(), 720.0f);
    EXPECT_EQ(track->getLaneWidth(), 180.0f);
}

TEST_F(TrackModelTest, TouchedLaneTruncatesTowardZeroWithoutClamping) {
    setVisibleWidth(720);
    const struct {
        float x;
        int lane;
    } cases[] = {{0, 0}, {179.9f, 0}, {180, 1}, {719, 3}, {720, 4}, {-179.9f, 0}, {-180, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(TrackModel::sharedInstance()->getTouchedLaneIndex({c.x, 500}), c.lane) << "x = " << c.x;
}

TEST_F(TrackModelTest, WidthFollowsAChangeOfScreenSize) {
    TrackModel* track = TrackModel::sharedInstance();
    EXPECT_EQ(track->getLaneWidth(), 160.0f) << "the 640-point design width";
    setVisibleWidth(800);
    EXPECT_EQ(track->getLaneWidth(), 200.0f);
    EXPECT_EQ(track->getTouchedLaneIndex({450, 0}), 2);
}

TEST_F(TrackModelTest, PurgeGivesAFreshInstance) {
    TrackModel::sharedInstance()->setLaneCount(5);
    TrackModel::purgeSharedInstance();
    EXPECT_EQ(TrackModel::sharedInstance()->getLaneCount(), 4);
}

}  // namespace
}  // namespace vexatune
