// The game's entry points for the host's platform services: an advertisement that failed to load
// and a native dialog that closed. Defined by the game (services/); the JNI natives and the
// desktop's engine-drawn dialogs call exactly these, on the main thread.
#pragma once

#include <string>

namespace vexatune {

/// An advertisement could not be loaded; `error` is the ad service's text.
void onAdLoadError(const std::string& error);
/// The dialog `alertId` (as showNativeAlert returned it) closed with `buttonIndex`:
/// -1 the positive (return) button, -2 the negative (cancel) one, -3 the neutral (other) one.
void alertDidDismiss(const std::string& alertId, int buttonIndex);

/// The same two calls as an object, for hosts in this library: they are handed the game's one
/// (gameServiceEntryPoints) by their creator, since the platform never links the game.
class ServiceEntryPoints {
public:
    virtual ~ServiceEntryPoints() = default;
    virtual void onAdLoadError(const std::string& error) = 0;
    virtual void alertDidDismiss(const std::string& alertId, int buttonIndex) = 0;
};

/// The game's ServiceEntryPoints, which calls the functions above. Defined by the game.
ServiceEntryPoints& gameServiceEntryPoints();

}  // namespace vexatune
