// The road from a touched difficulty to a chart: everything of the last play is cleared at once,
// the chart work waits 0.1 s, then the cache file is read (and the chart announced on the next
// main-thread turn) or the host is asked to decode the song.
#include <gtest/gtest.h>

#include "analysis/support/analysis_fixture.h"
#include "game/notifications.h"
#include "scenes/chart_loader.h"

namespace vexatune::testing {
namespace {

class ChartLoaderTest : public AnalysisTest {
protected:
    ChartLoaderTest() {
        vexa::NotificationCenter::getInstance()->addObserver(this, kNotificationAnalyzeFinished,
                                                             [this](vexa::Ref*) { ++announced; });
        vexa::RefPtr<SongModel> song = SongModel::create();
        song->setTitle("Song");
        song->setArtistName("Band");
        song->setAudioPath("/music/song.mp3");
        GameDataManager::sharedInstance()->setSelectedSongModel(song.get());
        GameDataManager::sharedInstance()->setGameDifficulty(GameDifficultyNormal);
    }
    /// A frame of the main thread, `sec` long.
    static void frame(float sec) { vexa::Director::getInstance()->getScheduler()->update(sec); }
    /// What a play leaves behind: counters, a drained gauge, and a chart with notes in it.
    static void leaveAPlayBehind() {
        GameDataManager* game = GameDataManager::sharedInstance();
        game->increasePerfectCount();
        game->increaseComboCount();
        game->setEnergy(0.25f);
        chart()->addNoteByData(chart()->getNormalList(), 9.0, 1, 3, GameDifficultyNormal);
    }

    int announced = 0;
};

TEST_F(ChartLoaderTest, ACachedChartIsReadAfterTheDelayAndAnnouncedOnTheNextTurn) {
    for (double t : {2.0, 2.5, 3.0}) chart()->addNoteByData(chart()->getNormalList(), t, 1, 1, GameDifficultyNormal);
    chart()->save();
    leaveAPlayBehind();

    ChartLoader::startAnalyze();
    GameDataManager* game = GameDataManager::sharedInstance();
    EXPECT_TRUE(manager()->getIsAnalyzing());
    EXPECT_EQ(game->getPerfectCount(), 0);
    EXPECT_EQ(game->getMaxComboCount(), 0);
    EXPECT_EQ(game->getEnergy(), 1.0f);
    EXPECT_EQ(chart()->getNormalList()->count(), 0u) << "expected a fresh chart, got the last play's notes";

    frame(0.09f);
    frame(0.0f);
    EXPECT_EQ(announced, 0) << "expected nothing before 0.1 s";
    frame(0.02f);  // the timer: the cache is read on the next turn
    EXPECT_EQ(announced, 0);
    frame(0.0f);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(chart()->getList()->count(), 3u) << "expected the cached notes in the play list";
    EXPECT_FALSE(manager()->getIsAnalyzing());
    EXPECT_TRUE(host_.decoded.empty()) << "expected no decode, got " << host_.decoded.size();
}

TEST_F(ChartLoaderTest, WithoutACacheFileTheHostDecodesTheSongAfterTheDelay) {
    leaveAPlayBehind();
    ChartLoader::startAnalyze();
    frame(0.05f);
    EXPECT_TRUE(host_.decoded.empty());
    frame(0.06f);
    EXPECT_EQ(host_.decoded, std::vector<std::string>{"/music/song.mp3"});
    frame(0.0f);
    EXPECT_EQ(announced, 0) << "the analysis announces the chart when it ends";
    EXPECT_TRUE(manager()->getIsAnalyzing());
    EXPECT_EQ(chart()->getNormalList()->count(), 0u) << "expected the last play's notes gone";
}

TEST_F(ChartLoaderTest, GoingToTheBackgroundStopsTheAnalysisAndComingBackStartsItAgain) {
    ChartLoader::startAnalyze();
    frame(0.11f);
    ASSERT_EQ(host_.decoded.size(), 1u);
    const unsigned serial = manager()->analysisSerial();

    ChartLoader::onEnterBackground();
    EXPECT_NE(manager()->analysisSerial(), serial) << "expected the running analysis stopped";
    EXPECT_EQ(host_.cancels, 2) << "the decode is stopped (once at the start of the analysis, once now)";
    EXPECT_TRUE(manager()->getIsAnalyzing()) << "the chart is still waited for: the back key stays ignored";
    onDecodeFinished();  // what the stopped decode may still send
    frame(0.0f);
    EXPECT_EQ(announced, 0);
    ChartLoader::onEnterBackground();
    EXPECT_EQ(host_.cancels, 2) << "a second background notice stops nothing more";

    ChartLoader::onEnterForeground();
    EXPECT_EQ(host_.decoded.size(), 2u) << "the song is decoded again from its start";
    EXPECT_TRUE(manager()->getIsAnalyzing());
    ChartLoader::onEnterForeground();
    EXPECT_EQ(host_.decoded.size(), 2u);
}

TEST_F(ChartLoaderTest, GoingToTheBackgroundBeforeTheDecodeOrAfterTheAnalysisChangesNothing) {
    ChartLoader::startAnalyze();
    ChartLoader::onEnterBackground();  // before the delay: nothing is decoding yet
    frame(0.11f);
    ASSERT_EQ(host_.decoded.size(), 1u);
    manager()->setIsAnalyzing(false);  // as the analysis's end does
    ChartLoader::onEnterBackground();
    ChartLoader::onEnterForeground();
    EXPECT_EQ(host_.decoded.size(), 1u);
    EXPECT_FALSE(manager()->getIsAnalyzing());
}

}  // namespace
}  // namespace vexatune::testing
