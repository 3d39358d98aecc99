// Real sound through SDL2_mixer: one music stream and mixing channels for effects.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/music_progress.h"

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
    std::optional<double> musicPositionSec() override;

private:
    MixerAudioBackend(int rateHz, int frameBytes) : rateHz_(rateHz), frameBytes_(frameBytes) {}
    /// The mixer's post-mix callback, on the audio thread: counts the frames of music handed over.
    static void countMusicFrames(void* self, unsigned char* stream, int bytes);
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

    // [SECTION] Music position
    const int rateHz_;
    const int frameBytes_;
    /// Counts the plays of music; a new play starts the frame count again. Game thread writes.
    std::atomic<std::uint64_t> musicPlays_{0};
    /// Audio thread only: the play being counted and its frames so far.
    std::uint64_t countedPlay_ = 0;
    std::int64_t countedFrames_ = 0;
    MusicProgress progress_;
};

}  // namespace vexa
