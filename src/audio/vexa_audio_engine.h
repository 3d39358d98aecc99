// The game's single way to sound: background music and effects, passed straight to the engine's
// simple audio engine with the same arguments and results.
#pragma once

#include <optional>
#include <string>

#include "engine/core/ref.h"

namespace vexatune {

class VexaAudioEngine : public vexa::Ref {
public:
    static VexaAudioEngine* getInstance();
    /// Releases the singleton; the next getInstance() makes a new one.
    static void end();
    bool init() { return true; }

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic(bool releaseData);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);

    /// Returns the effect's id.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    void pauseEffect(unsigned id);
    void pauseAllEffects();
    void resumeEffect(unsigned id);
    void resumeAllEffects();
    void stopEffect(unsigned id);
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    /// Always 0: the play clock is StageMusicPlayer's.
    double currentPlayTime() { return 0.0; }
    /// Seconds of the last music played that the sound device has played by now, paused time left
    /// out; none without a device to ask or when that music is not playing.
    std::optional<double> musicPositionSec();
};

}  // namespace vexatune
