// What SDL2_mixer really sends to the sound device for a song the stage plays: the game's own
// MixerAudioBackend is opened on SDL's "disk" audio driver, which writes every mixed buffer to a
// file, and a post-mix effect marks where the song's first buffer lies in that file.
#pragma once

#include <string>
#include <vector>

namespace vexatune::testing {

struct MixerOutput {
    int rateHz = 0;
    /// Sample frames per mixer callback: the song starts with the buffer after Mix_PlayMusic.
    int bufferFrames = 0;
    /// The device's output from the start of the buffer in which the song was first mixed, mixed
    /// to mono (left + right) / 2, as 16-bit values in float.
    std::vector<float> mono;
    /// Empty when the capture worked; otherwise what went wrong.
    std::string error;
};

/// Plays `songPath` once through StageMusicPlayer::play on a freshly opened mixer and returns the
/// output until the song has ended. With `afterPreview` the song first plays looping as the menus'
/// music, as the mode-selection layer plays it, and the stage's play restarts it. `workDir`
/// receives the disk driver's file. Runs faster than real time (the disk driver does not wait
/// between buffers).
MixerOutput captureMixerOutput(const std::string& songPath, const std::string& workDir, bool afterPreview = false);

}  // namespace vexatune::testing
