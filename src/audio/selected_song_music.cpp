#include "audio/selected_song_music.h"

#include <string>

#include "audio/vexa_audio_engine.h"
#include "game/game_data_manager.h"

namespace vexatune {

void playSelectedSong() {
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    if (song && !song->getIsMidi()) {
        std::string path = song->getAudioPath();
        if (path.empty()) path = song->getAVAssetURL();
        VexaAudioEngine::getInstance()->playBackgroundMusic(path, true);
        return;
    }
    VexaAudioEngine::getInstance()->playBackgroundMusic(kMenuMusicPath, true);
}

}  // namespace vexatune
