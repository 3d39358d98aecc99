#include "audio/stage_music_player.h"

#include "audio/vexa_audio_engine.h"
#include "engine/core/clock.h"
#include "game/game_data_manager.h"
#include "persistence/user_data_manager.h"

namespace vexatune {

namespace {
vexa::RefPtr<StageMusicPlayer>& instance() {
    static vexa::RefPtr<StageMusicPlayer> shared;
    return shared;
}
}  // namespace

StageMusicPlayer* StageMusicPlayer::sharedInstance() {
    if (!instance()) instance() = vexa::makeRef<StageMusicPlayer>();
    return instance().get();
}

void StageMusicPlayer::purgeSharedInstance() { instance().reset(); }

bool StageMusicPlayer::isPianoSong() {
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    return song && song->getIsMidi();
}

double StageMusicPlayer::getCurrentTimeOfDay() { return vexa::currentClock().nowMs(); }

void StageMusicPlayer::takeAudioOffset() {
    audioOffsetMs_ = static_cast<double>(UserDataManager::sharedInstance()->getAudioOffsetMs());
}

void StageMusicPlayer::play(const std::string& path) {
    takeAudioOffset();
    // The mixer starts the song with its next buffer, a few milliseconds after this returns; the
    // clock starts here, once the song is loaded and handed over.
    if (!isPianoSong()) VexaAudioEngine::getInstance()->playBackgroundMusic(path, false);
    startTimeMs_ = getCurrentTimeOfDay();
    paused_ = false;
}

void StageMusicPlayer::playMidi() {
    takeAudioOffset();
    startTimeMs_ = getCurrentTimeOfDay() + 2;
    paused_ = false;
}

void StageMusicPlayer::pause() {
    if (!isPianoSong()) VexaAudioEngine::getInstance()->pauseBackgroundMusic();
    // A second pause keeps the first one's time, so the whole pause is left out.
    if (paused_) return;
    pauseTimeMs_ = getCurrentTimeOfDay();
    paused_ = true;
}

void StageMusicPlayer::resume() {
    if (!isPianoSong()) VexaAudioEngine::getInstance()->resumeBackgroundMusic();
    // Without a pause there is no paused time to leave out.
    if (!paused_) return;
    startTimeMs_ += getCurrentTimeOfDay() - pauseTimeMs_;
    paused_ = false;
}

double StageMusicPlayer::currentPlayTime() {
    const double now = paused_ ? pauseTimeMs_ : getCurrentTimeOfDay();
    return (now - startTimeMs_ - audioOffsetMs_) / 1000.0;
}

void StageMusicPlayer::stop() {
    if (!isPianoSong()) VexaAudioEngine::getInstance()->stopBackgroundMusic(false);
}

void StageMusicPlayer::setVolume(float volume) {
    if (!isPianoSong()) VexaAudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

}  // namespace vexatune
