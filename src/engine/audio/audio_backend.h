// What plays sound for the simple audio engine: SDL2_mixer in a window, a recorder when headless.
#pragma once

#include <optional>
#include <string>

namespace vexa {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    /// 0..1.
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    /// Returns the effect's id (never 0 for a played effect; 0 when it could not play).
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;

    /// Seconds of the music of the last playBackgroundMusic that the device has played by now,
    /// paused time left out, counted in the device's own sample frames (a device whose clock runs
    /// apart from the system's shows it here). None when that music is not playing (it could not
    /// start, has ended or was stopped) or the backend has no device to ask. Game thread.
    virtual std::optional<double> musicPositionSec() = 0;
};

}  // namespace vexa
