// Long notes on the play clock: held from head to tail, released in the body and pressed again,
// released near the end, and never touched.
#include "stage/support/stage_fixture.h"

namespace vexatune::testing {
namespace {

class LongNote : public StageFixture {
protected:
    static constexpr double kSync = 3.0, kHold = 1.0, kEnd = kSync + kHold;
    void SetUp() override {
        StageFixture::SetUp();
        selectSong();
        addLong(kSync, 1, kHold);
        start();
    }
    std::vector<double> perfectTicksBetween(double from, double to) const {
        std::vector<double> ticks;
        for (const auto& j : listener.judgements)
            if (j.result == DJNoteJudgeResultPerfect && j.t > from && j.t < to) ticks.push_back(j.t);
        return ticks;
    }
};

TEST_F(LongNote, HeldFromHeadToTailScoresTheHeadATickEveryFifteenHundredthsAndTheTail) {
    playUntil(kSync - 0.02);
    touchBegan(0, 1);
    playUntil(kEnd + 0.2);
    touchEnded(0, 1);
    playUntil(kEnd + 1.5);

    ASSERT_GE(listener.judgements.size(), 3u);
    EXPECT_EQ(countOf(DJNoteJudgeResultMiss), 0);
    EXPECT_EQ(listener.judgements.front().result, DJNoteJudgeResultPerfect) << "the head takes the tap's result";
    EXPECT_NEAR(listener.judgements.front().t, kSync, kFrameSec);
    EXPECT_NEAR(listener.judgements.back().t, kEnd - 0.01, kFrameSec) << "the tail";
    const auto ticks = perfectTicksBetween(kSync + 0.1, kEnd - 0.011);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.front(), kSync + 0.25) << "ticks start 0.25 s after the head";
    // More than 0.15 s in single precision: nine 60 Hz frames (0.15 s in double) already count.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], 0.15 - 1e-6) << "ticks at " << ticks[i - 1] << " and " << ticks[i];
    // From 0.25 s after the head to the tail at 0.99 s, one tick every nine frames: five ticks.
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_EQ(game()->getPerfectCount(), static_cast<int>(listener.judgements.size()));
    EXPECT_EQ(NoteSpriteManager::sharedInstance()->getUsingNoteList()->count(), 0u) << "released after its end";
}

TEST_F(LongNote, ReleasedInTheBodyCostsOneMissAndPressingAgainScoresOn) {
    playUntil(kSync);
    touchBegan(0, 1);
    playUntil(3.4);
    touchEnded(0, 1);
    playUntil(3.6);
    EXPECT_EQ(countOf(DJNoteJudgeResultMiss), 1) << "one Miss for the release, however long it lasts";
    touchBegan(0, 1);
    playUntil(kEnd + 0.5);
    EXPECT_EQ(countOf(DJNoteJudgeResultMiss), 1);
    EXPECT_FALSE(perfectTicksBetween(3.6, kEnd - 0.011).empty()) << "ticks again after the press";
    EXPECT_EQ(listener.judgements.back().result, DJNoteJudgeResultPerfect) << "held at the tail";
}

TEST_F(LongNote, ReleasedInTheLastFifthOfASecondEndsInAGreat) {
    playUntil(kSync);
    touchBegan(0, 1);
    // After the last tick (0.137 s before the end): the tail's Great needs a tick within 0.25 s.
    playUntil(kEnd - 0.1);
    touchEnded(0, 1);
    playUntil(kEnd + 0.5);
    EXPECT_EQ(countOf(DJNoteJudgeResultMiss), 0) << "too close to the end for a body Miss";
    EXPECT_EQ(listener.judgements.back().result, DJNoteJudgeResultGreat);
}

TEST_F(LongNote, NeverTouchedMissesAtTheHeadInTheBodyAndAtTheTail) {
    playUntil(kEnd + 1.5);
    ASSERT_EQ(listener.judgements.size(), 3u);
    EXPECT_EQ(countOf(DJNoteJudgeResultMiss), 3);
    EXPECT_GT(listener.judgements[0].t, kSync + 0.2) << "the head, once more than 0.2 s late";
    EXPECT_NEAR(listener.judgements[1].t, kSync + 0.25, kFrameSec) << "the first body frame";
    EXPECT_NEAR(listener.judgements[2].t, kEnd - 0.01, kFrameSec) << "the tail";
    EXPECT_EQ(stage->getTrackLayer()->getChildrenCount(), 4u + 3u) << "only the lane lights and separators are left";
}

TEST_F(LongNote, ItsBodyShrinksOnceTheHeadIsAtTheLine) {
    playUntil(kSync - 2.0);
    auto* inUse = NoteSpriteManager::sharedInstance()->getUsingNoteList();
    ASSERT_EQ(inUse->count(), 1u);
    NoteSprite* sprite = inUse->at(0);
    const float fullHeight = sprite->getContentSize().height;
    EXPECT_NEAR(fullHeight, 600 * kHold + 10 * kHold * kHold / 2, 0.5) << "velocity 600, acceleration 10";
    playUntil(kSync + 0.5);
    EXPECT_NEAR(sprite->getContentSize().height, fullHeight / 2, 4);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), static_cast<float>(NoteModel::kJudgeLineY)) << "the head stays at the line";
}

}  // namespace
}  // namespace vexatune::testing
