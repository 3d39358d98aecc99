// The mode layer: its buttons store the player's choices, piano songs offer only the difficulties
// their score has, a touched difficulty takes the chart from its cache file without a decode and
// the stage follows, and nothing closes the layer while the chart is being made.
#include "scenes/support/scene_flow_fixture.h"

namespace vexatune::testing {
namespace {

class SelectModeLayerTest : public SceneFlowFixture {};

TEST_F(SelectModeLayerTest, SpeedAndNoteOptionsAreStoredAsTouched) {
    selectSong();
    UserDataManager* user = UserDataManager::sharedInstance();
    user->setGameSpeed(3);
    user->setUseLongNote(false);
    user->setUseDoubleNote(true);
    SelectModeLayer* modes = openModeLayer();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(modes->getSpeedButton(k)->isHighlighted(), k == 3) << "expected only 3x lit at first, got " << k << "x";
    ASSERT_NE(modes->getLongNoteButton(), nullptr);
    EXPECT_FALSE(modes->getLongNoteButton()->isHighlighted());
    EXPECT_TRUE(modes->getDoubleNoteButton()->isHighlighted());

    tap(modes->getSpeedButton(1));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(modes->getSpeedButton(k)->isHighlighted(), k == 1) << "expected only 1x lit, got " << k << "x";
    EXPECT_EQ(user->getGameSpeed(), 1);
    tap(modes->getLongNoteButton());
    tap(modes->getDoubleNoteButton());
    EXPECT_TRUE(user->getUseLongNote());
    EXPECT_FALSE(user->getUseDoubleNote());
    EXPECT_TRUE(modes->getLongNoteButton()->isHighlighted());
    EXPECT_EQ(effectsPlayed("sounds/button.mp3"), 3);
    EXPECT_EQ(modes->getParent(), vexa::Director::getInstance()->getRunningScene()) << "expected the layer still open";
}

TEST_F(SelectModeLayerTest, APianoSongOffersOnlyItsDifficultiesAndPreselectsTheHighest) {
    SongModel* song = selectSong(true, 30.0f, GameDifficultyEasy);
    song->setHasEasy(true);
    song->setHasNormal(true);
    SelectModeLayer* modes = openModeLayer();

    EXPECT_EQ(game()->getGameDifficulty(), GameDifficultyNormal);
    struct Case {
        GameDifficulty difficulty;
        bool enabled;
    };
    for (const Case& c : {Case{GameDifficultyEasy, true}, Case{GameDifficultyNormal, true},
                          Case{GameDifficultyHard, false}, Case{GameDifficultyCrazy, false}}) {
        vexa::MenuItem* item = modes->getDifficultyItem(c.difficulty);
        EXPECT_EQ(item->isEnabled(), c.enabled) << "difficulty " << c.difficulty;
        EXPECT_EQ(item->getOpacity(), c.enabled ? 255 : SelectModeLayer::kDisabledOpacity) << "difficulty " << c.difficulty;
    }
    EXPECT_EQ(modes->getLongNoteButton(), nullptr) << "expected no note options for a score";
    EXPECT_TRUE(modes->isPreviewing());

    tap(modes->getDifficultyItem(GameDifficultyHard));
    EXPECT_FALSE(MusicLibManager::sharedInstance()->getIsAnalyzing()) << "expected a disabled item to start nothing";
    EXPECT_NE(modes->getPanel(), nullptr);
}

TEST_F(SelectModeLayerTest, ACachedChartStartsTheStageWithoutADecodeAndNothingClosesTheLayerMeanwhile) {
    selectSong(false, 30.0f);
    cacheChart(GameDifficultyNormal, {2.0, 2.5, 3.0});
    game()->setGameDifficulty(GameDifficultyEasy);
    SelectModeLayer* modes = openModeLayer();

    tap(modes->getDifficultyItem(GameDifficultyNormal));
    EXPECT_EQ(game()->getGameDifficulty(), GameDifficultyNormal);
    EXPECT_TRUE(MusicLibManager::sharedInstance()->getIsAnalyzing());
    EXPECT_EQ(modes->getPanel(), nullptr) << "expected the controls taken away";
    tapAt({20, 20});  // outside the controls
    pressBack();
    EXPECT_NE(modes->getParent(), nullptr) << "expected the layer to stay while the chart is made";

    wait(0.1 + 2 * kFrameSec);  // the delay, then the cache is read on the next turn
    EXPECT_FALSE(MusicLibManager::sharedInstance()->getIsAnalyzing());
    EXPECT_EQ(NoteListModel::sharedInstance()->getList()->count(), 3u) << "expected the cached notes in play";
    wait(0.6);
    auto* next = running<StageScene>();
    ASSERT_NE(next, nullptr) << "expected the stage, got " << runningName();
    EXPECT_EQ(next->getChildByTag(SelectModeLayer::kTag), nullptr);
}

TEST_F(SelectModeLayerTest, ATapOutsideOrTheBackKeyClosesAnIdleLayer) {
    selectSong();
    for (bool byKey : {false, true}) {
        SelectModeLayer* modes = openModeLayer();
        if (byKey) pressBack();
        else tapAt({20, 20});
        EXPECT_EQ(modes->getParent(), nullptr) << (byKey ? "back key" : "tap outside");
        EXPECT_FALSE(MusicLibManager::sharedInstance()->getIsAnalyzing());
        EXPECT_NE(running<SongListStandInScene>(), nullptr) << "expected the scene below to stay, got " << runningName();
    }
}

}  // namespace
}  // namespace vexatune::testing
