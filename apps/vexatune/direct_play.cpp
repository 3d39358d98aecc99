#include "direct_play.h"

#include <filesystem>

#include "analysis/decode_completion.h"
#include "analysis/music_lib_manager.h"
#include "chart/endless_mode_manager.h"
#include "chart/note_list_model.h"
#include "engine/core/notification_center.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "game/game_data_manager.h"
#include "game/notifications.h"
#include "persistence/user_data_manager.h"
#include "platform/audio_tags.h"
#include "platform/native_entry_points.h"
#include "scenes/chart_loader.h"
#include "scenes/select_mode_layer.h"
#include "services/platform_manager.h"
#include "services/strings_manager.h"

namespace vexatune {

DirectPlay::DirectPlay(PlayRequest request, StageFactory makeStage)
    : request_(std::move(request)), makeStage_(std::move(makeStage)) {
    DecodeSceneHooks hooks;
    hooks.openModeSelection = [this] { openModeSelection(); };
    hooks.showDecodeFailure = [this](const std::string& key) { fail(key); };
    hooks.showMessage = [this](const std::string& key) { fail(key); };
    // The decode failure's message follows at once; the reason goes with it.
    hooks.chartNotSaved = [this](const std::string& whyNot) { chartNotSaved_ = whyNot; };
    setDecodeSceneHooks(std::move(hooks));
    // The mode layer starts the stage itself when it made the chart.
    if (!request_.chooseOnModeLayer)
        vexa::NotificationCenter::getInstance()->addObserver(this, kNotificationAnalyzeFinished,
                                                             [this](vexa::Ref*) { startStage(); });
}

DirectPlay::~DirectPlay() {
    vexa::Director::getInstance()->getScheduler()->unschedule("loadBuiltInChart", this);
    vexa::NotificationCenter::getInstance()->removeAllObservers(this);
    setDecodeSceneHooks({});
}

void DirectPlay::start() {
    if (request_.builtInSong) {
        startBuiltIn();
        return;
    }
    const AudioTags tags = readAudioTags(request_.audioPath);
    std::string title = request_.title ? *request_.title : tags.title;
    if (title.empty()) title = std::filesystem::path(request_.audioPath).stem().string();
    const std::string artist = request_.artist ? *request_.artist : tags.artist;
    // The game takes a path without a leading '/' for a packaged asset: hand in an absolute one.
    std::string path = request_.audioPath;
    if (!path.empty()) path = std::filesystem::absolute(path).lexically_normal().string();
    loadSongFromAndroid(title, artist, tags.album, path);
}

void DirectPlay::openModeSelection() {
    UserDataManager* user = UserDataManager::sharedInstance();
    if (request_.speed) user->setGameSpeed(*request_.speed);
    if (request_.useLongNote) user->setUseLongNote(*request_.useLongNote);
    if (request_.useDoubleNote) user->setUseDoubleNote(*request_.useDoubleNote);
    if (request_.chooseOnModeLayer) {
        SelectModeLayer::create()->show(true);
        return;
    }
    GameDataManager::sharedInstance()->setGameDifficulty(request_.difficulty);
    ChartLoader::startAnalyze();
}

void DirectPlay::startBuiltIn() {
    GameDataManager* game = GameDataManager::sharedInstance();
    game->setSelectedSongModel(request_.builtInSong.get());
    UserDataManager* user = UserDataManager::sharedInstance();
    if (request_.speed) user->setGameSpeed(*request_.speed);
    if (request_.useLongNote) user->setUseLongNote(*request_.useLongNote);
    if (request_.useDoubleNote) user->setUseDoubleNote(*request_.useDoubleNote);
    game->setGameDifficulty(request_.difficulty);
    // As the mode layer does: a fresh chart and fresh counters, the indicator while it loads.
    NoteListModel::sharedInstance()->reset();
    NoteListModel::purgeSharedInstance();
    game->resetStageData();
    MusicLibManager::sharedInstance()->setIsAnalyzing(true);
    PlatformManager::sharedInstance()->showStaticIndicator();
    const bool endless = request_.builtInSong->getIsEndless();
    vexa::Director::getInstance()->getScheduler()->scheduleOnce(
        [endless](float) {
            if (endless) {
                EndlessModeManager::sharedInstance()->loadScores();
                MusicLibManager::sharedInstance()->setIsAnalyzing(false);
            } else {
                NoteListModel::sharedInstance()->loadMidiScore();
            }
            vexa::NotificationCenter::getInstance()->postNotification(kNotificationAnalyzeFinished);
        },
        this, ChartLoader::kStartDelaySec, "loadBuiltInChart");
}

void DirectPlay::startStage() {
    // One song, one stage: a later chart (a restart chosen on the stage) belongs to the mode layer.
    vexa::NotificationCenter::getInstance()->removeObserver(this, kNotificationAnalyzeFinished);
    PlatformManager::sharedInstance()->hideIndicator();
    vexa::RefPtr<vexa::Scene> stage = makeStage_ ? makeStage_() : nullptr;
    if (stage) vexa::Director::getInstance()->replaceScene(vexa::TransitionFade::create(kStageFadeSec, stage));
}

void DirectPlay::fail(const std::string& messageKey) {
    PlatformManager::sharedInstance()->hideIndicator();
    std::string message = StringsManager::sharedInstance()->getString(messageKey);
    // A song that decoded but whose chart could not be written (a read-only or full data
    // directory) is not one that "can't be played": say what went wrong.
    if (!chartNotSaved_.empty()) message += " (" + std::string(kChartNotSaved) + ": " + chartNotSaved_ + ")";
    if (onFailure) onFailure(message);
}

}  // namespace vexatune
