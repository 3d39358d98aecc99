// Real sound through SDL2_mixer: one music stream and mixing channels for effects.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace vexa {

class MixerAudioBackend final : public AudioBackend {
public:
    /// Opens the sound device; null (logged) when there is none.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;
    float getEffectsVolume() override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void pauseEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeEffect(unsigned id) override;
    void resumeAllEffects() override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

private:
    MixerAudioBackend() = default;
    void* music(const std::string& path);
    void* chunk(const std::string& path);
    /// The channel an effect id plays on, or -1 when it has finished or been replaced.
    int channelOf(unsigned id) const;

    std::map<std::string, void*> musics_;
    std::map<std::string, void*> chunks_;
    std::string currentMusic_;
    std::map<unsigned, int> effectChannels_;
    std::map<int, unsigned> channelEffects_;
    unsigned nextEffectId_ = 1;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

}  // namespace vexa
