// The entry points a host calls while it decodes a song, and the end of an analysis. The stream and
// the chart work run on the caller's (decoding) thread; everything that touches the notification
// centre, the scenes or the analysing flag is handed to the main thread.
#include <utility>

#include "analysis/decode_completion.h"
#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "engine/core/notification_center.h"
#include "engine/scene/director.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "platform/native_entry_points.h"

namespace vexatune {

namespace {
DecodeSceneHooks& sceneHooks() {
    static DecodeSceneHooks hooks;
    return hooks;
}

void onMainThread(std::function<void()> fn) {
    vexa::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

void endWithDecodeFailure(const char* messageKey) {
    onMainThread([key = std::string(messageKey)] {
        if (sceneHooks().showDecodeFailure) sceneHooks().showDecodeFailure(key);
        MusicLibManager::sharedInstance()->setIsAnalyzing(false);
    });
}
}  // namespace

void setDecodeSceneHooks(DecodeSceneHooks hooks) { sceneHooks() = std::move(hooks); }

void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec) {
    MusicLibManager::sharedInstance()->onDecodeStarted(channelCount, sampleRateHz, durationSec);
}

void processAudioData(const void* data, int /*ignored*/, int byteCount) {
    MusicLibManager::sharedInstance()->processAudioData(data, byteCount);
}

void processEncodedMP3Data(const void* data, int /*ignored*/, int byteCount) {
    MusicLibManager::sharedInstance()->processEncodedMP3Data(data, byteCount);
}

void onDecodeFinished() {
    // The main thread leaves the chart alone while the analysing flag is set, so the cache write
    // and the play list are made here, on the decoding thread.
    NoteListModel* chart = NoteListModel::sharedInstance();
    chart->save();
    chart->copy(GameDataManager::sharedInstance()->getGameDifficulty());
    onMainThread([] {
        vexa::NotificationCenter::getInstance()->postNotification(kNotificationAnalyzeFinished);
        // Cleared only after the observers have run: they start the stage.
        MusicLibManager::sharedInstance()->setIsAnalyzing(false);
    });
}

void onDecodeError() { endWithDecodeFailure("notAvailable"); }

void onYoutubeProcessingError() { endWithDecodeFailure("Processing Failed"); }

void loadSongFromAndroid(const std::string& title, const std::string& artistName, const std::string& albumName,
                         const std::string& audioPath) {
    if (audioPath.empty()) {
        onMainThread([] {
            if (sceneHooks().showMessage) sceneHooks().showMessage("Loading Failed");
        });
        return;
    }
    vexa::RefPtr<SongModel> song = SongModel::create();
    song->setTitle(title);
    song->setAlbumName(albumName);
    song->setArtistName(artistName);
    song->setAudioPath(audioPath);
    song->setIsRMC(false);
    // The host may call from its own thread: the selection changes on the main thread, which reads it.
    onMainThread([song] {
        GameDataManager::sharedInstance()->setSelectedSongModel(song.get());
        if (sceneHooks().openModeSelection) sceneHooks().openModeSelection();
    });
}

}  // namespace vexatune
