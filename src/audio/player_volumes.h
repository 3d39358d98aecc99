// The player's music and effects volumes (0-100, kept by UserDataManager) put on the audio engine:
// at start, at once when a setting changes, and on the stage's music.
#pragma once

#include <cstdint>

namespace vexatune {

class PlayerVolumes {
public:
    /// Sets both engine volumes from the stored ones.
    static void apply();
    /// Stores `volume` (held to 0-100) and applies it; returns what was stored.
    static std::int32_t setMusic(std::int32_t volume);
    static std::int32_t setEffects(std::int32_t volume);
    /// The stored music volume as the engine's 0..1.
    static float musicGain();
};

}  // namespace vexatune
