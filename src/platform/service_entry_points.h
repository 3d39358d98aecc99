// The game's entry points for the host's platform services: an advertisement that failed to load
// and a native dialog that closed. The game defines them (services/); the JNI natives call the free
// functions, and the desktop's engine-drawn dialogs answer through a ServiceEntryPoints they are
// given, so this library never links the game. All of them run on the main thread.
#pragma once

#include <string>

namespace vexatune {

/// An advertisement could not be loaded; `error` is the ad service's text.
void onAdLoadError(const std::string& error);
/// The dialog `alertId` (as showNativeAlert returned it) closed with `buttonIndex`:
/// -1 the positive (return) button, -2 the negative (cancel) one, -3 the neutral (other) one.
void alertDidDismiss(const std::string& alertId, int buttonIndex);

class ServiceEntryPoints {
public:
    virtual ~ServiceEntryPoints() = default;
    virtual void onAdLoadError(const std::string& error) = 0;
    virtual void alertDidDismiss(const std::string& alertId, int buttonIndex) = 0;
};

/// Forwards to the free functions above. Defined by the game, so only a program that links the game
/// may call it (or give DesktopHost a sink of its own).
ServiceEntryPoints& gameServiceEntryPoints();

}  // namespace vexatune
