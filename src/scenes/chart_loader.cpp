#include "scenes/chart_loader.h"

#include <chrono>
#include <string>

#include "analysis/decode_completion.h"
#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "engine/core/log.h"
#include "engine/core/notification_center.h"
#include "engine/scene/director.h"
#include "game/game_data_manager.h"
#include "game/notifications.h"
#include "library/song_model.h"
#include "persistence/user_data_manager.h"
#include "services/platform_manager.h"

namespace vexatune {

namespace {
// The timer belongs to the loader, not to a layer: the chart is made whatever the scene does.
const char kTimerKey[] = "startAnalyzeInternal";
const int kTimerTarget = 0;

vexa::Scheduler* scheduler() { return vexa::Director::getInstance()->getScheduler(); }

// The chart asked for last went to the analysis (no score file, no cache file).
bool analysisAskedFor = false;
// That analysis was stopped when the application went to the background.
bool stoppedInBackground = false;

std::chrono::steady_clock::time_point& askedAt() {
    static std::chrono::steady_clock::time_point at;
    return at;
}

/// "EasyBoosterOn" .. "CrazyBoosterOff"; empty for a difficulty outside 0..3.
std::string playEventLabel(GameDifficulty difficulty, bool booster) {
    static const char* const kNames[] = {"Easy", "Normal", "Hard", "Crazy"};
    if (difficulty < GameDifficultyEasy || difficulty > GameDifficultyCrazy) return {};
    return std::string(kNames[difficulty]) + (booster ? "BoosterOn" : "BoosterOff");
}
}  // namespace

void ChartLoader::startAnalyze() {
    askedAt() = std::chrono::steady_clock::now();
    if (SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel())
        vexa::log("chart of %s asked for at difficulty %d", song->getAudioPath().c_str(),
                  static_cast<int>(GameDataManager::sharedInstance()->getGameDifficulty()));
    analysisAskedFor = false;
    stoppedInBackground = false;
    NoteListModel::sharedInstance()->reset();
    MusicLibManager::sharedInstance()->setIsAnalyzing(true);
    // The next use makes a fresh chart, so nothing of the last play's lists is left.
    NoteListModel::purgeSharedInstance();
    GameDataManager::sharedInstance()->resetStageData();
    // Stays until the scene it was added to is replaced (by the stage, or the song list on failure).
    PlatformManager::sharedInstance()->showStaticIndicator();
    scheduler()->scheduleOnce([](float) { startAnalyzeInternal(); }, &kTimerTarget, kStartDelaySec, kTimerKey);
}

void ChartLoader::startAnalyzeInternal() {
    scheduler()->unschedule(kTimerKey, &kTimerTarget);
    const std::string label = playEventLabel(GameDataManager::sharedInstance()->getGameDifficulty(),
                                             UserDataManager::sharedInstance()->getUseRhythmGameMusicBooster());
    if (!label.empty()) PlatformManager::sharedInstance()->logEvent("Game", "Play", label, 1);
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    if (song && song->getIsMidi()) {
        scheduler()->performFunctionInMainThread([] {
            NoteListModel::sharedInstance()->loadMidiScore();
            vexa::NotificationCenter::getInstance()->postNotification(kNotificationAnalyzeFinished);
        });
        return;
    }
    if (NoteListModel::hasCache()) {
        scheduler()->performFunctionInMainThread([] {
            NoteListModel::sharedInstance()->useCache();
            vexa::NotificationCenter::getInstance()->postNotification(kNotificationAnalyzeFinished);
        });
        return;
    }
    analysisAskedFor = true;
    MusicLibManager::sharedInstance()->analyze();
}

void ChartLoader::onEnterBackground() {
    MusicLibManager* analysis = MusicLibManager::sharedInstance();
    if (!analysisAskedFor || stoppedInBackground || !analysis->getIsAnalyzing()) return;
    vexa::log("the analysis stops: the game went to the background; it starts again on return");
    analysis->stopAnalysis();
    // Still waiting for the chart: the indicator stays, the back key and the tap outside stay ignored.
    analysis->setIsAnalyzing(true);
    stoppedInBackground = true;
}

void ChartLoader::onEnterForeground() {
    if (!stoppedInBackground) return;
    stoppedInBackground = false;
    MusicLibManager* analysis = MusicLibManager::sharedInstance();
    if (analysis->getIsAnalyzing()) analysis->analyze();
}

double ChartLoader::secondsSinceAsked() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt()).count();
}

bool ChartLoader::isStartPending() { return scheduler()->isScheduled(kTimerKey, &kTimerTarget); }

}  // namespace vexatune
