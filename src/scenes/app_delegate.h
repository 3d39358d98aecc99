// The game's side of the application: what runs at launch (the user data, the platform services,
// the design space, the title), what going to the background and back does, and a song file handed
// in from outside the game (dropped on the window or named on the command line).
#pragma once

#include <string>

#include "engine/backend/application_delegate.h"

namespace vexatune {

class AppDelegate : public vexa::ApplicationDelegate {
public:
    AppDelegate() = default;
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Runs the title as the first scene. Expects the backend to be running.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    /// Opens the mode selection for the song file at `path` over the title or song selection, with
    /// the title, artist and album of its tags. Before the launch (a program playing one song
    /// without the menus) files are left alone. Anything but a regular file gives the "Loading
    /// Failed" message; the path is only ever opened as an audio file.
    void applicationDidReceiveFile(const std::string& path) override;

private:
    bool launched_ = false;
};

}  // namespace vexatune
