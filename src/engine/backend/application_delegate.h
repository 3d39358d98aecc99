// What the engine tells the game about the application as a whole.
#pragma once

#include <string>

namespace vexa {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// The engine is ready (window, renderer, sound): set up and run the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The window was hidden or minimised (on a phone: the app went to the background).
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// The user handed the application a file from outside (dropped on the window, named on the
    /// command line). `path` is outside input: open it as data, never run or interpret it.
    virtual void applicationDidReceiveFile(const std::string& path) { (void)path; }
};

}  // namespace vexa
