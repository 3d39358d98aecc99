#include "audio/player_volumes.h"

#include "audio/vexa_audio_engine.h"
#include "persistence/user_data_manager.h"

namespace vexatune {

namespace {
float gainOf(std::int32_t volume) { return static_cast<float>(volume) / static_cast<float>(kVolumeMax); }
}  // namespace

float PlayerVolumes::musicGain() { return gainOf(UserDataManager::sharedInstance()->getMusicVolume()); }

void PlayerVolumes::apply() {
    UserDataManager* user = UserDataManager::sharedInstance();
    VexaAudioEngine* audio = VexaAudioEngine::getInstance();
    audio->setBackgroundMusicVolume(gainOf(user->getMusicVolume()));
    audio->setEffectsVolume(gainOf(user->getEffectsVolume()));
}

std::int32_t PlayerVolumes::setMusic(std::int32_t volume) {
    UserDataManager* user = UserDataManager::sharedInstance();
    user->setMusicVolume(volume);
    const std::int32_t stored = user->getMusicVolume();
    VexaAudioEngine::getInstance()->setBackgroundMusicVolume(gainOf(stored));
    return stored;
}

std::int32_t PlayerVolumes::setEffects(std::int32_t volume) {
    UserDataManager* user = UserDataManager::sharedInstance();
    user->setEffectsVolume(volume);
    const std::int32_t stored = user->getEffectsVolume();
    VexaAudioEngine::getInstance()->setEffectsVolume(gainOf(stored));
    return stored;
}

}  // namespace vexatune
