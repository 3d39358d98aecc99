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
    apply();
    return user->getMusicVolume();
}

std::int32_t PlayerVolumes::setEffects(std::int32_t volume) {
    UserDataManager* user = UserDataManager::sharedInstance();
    user->setEffectsVolume(volume);
    apply();
    return user->getEffectsVolume();
}

}  // namespace vexatune
