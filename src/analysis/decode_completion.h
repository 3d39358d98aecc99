// How an analysis ends, and the scene steps that the song-selection scene and the mode layer plug
// in. Until they are installed, the entry points do every step up to the scene's and then end the
// analysis, so a host never leaves the game stuck in the analysing state.
#pragma once

#include <functional>
#include <string>

namespace vexatune {

/// Scene steps of the decode entry points. Each runs on the main thread.
struct DecodeSceneHooks {
    /// A decode failed: hide the loading indicator, replace the running scene with the song list and
    /// show the localized text of `messageKey` over it: "notAvailable" or "Processing Failed", or
    /// "noNotesFound" for a song that decoded but whose chart holds no note (a silent song).
    /// The analysing flag is cleared right after it returns.
    std::function<void(const std::string& messageKey)> showDecodeFailure;
    /// Show the localized text of `messageKey` in a message layer ("Loading Failed").
    std::function<void(const std::string& messageKey)> showMessage;
    /// The host handed in a song, now selected: open the mode selection over the running scene.
    std::function<void()> openModeSelection;
    /// The chart of a finished decode could not be saved; `whyNot` names the file and the reason.
    /// Runs just before showDecodeFailure, which the analysis then ends with.
    std::function<void(const std::string& whyNot)> chartNotSaved;
};

/// Installs the scene steps (main thread). An empty member skips its step.
void setDecodeSceneHooks(DecodeSceneHooks hooks);

}  // namespace vexatune
