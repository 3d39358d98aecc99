// Everything the game asks of the application host: decoding songs, the device's music library,
// its picker, an installation id, advertisements and native dialogs.
#pragma once

#include <string>

namespace vexatune {

class HostActivity {
public:
    virtual ~HostActivity() = default;

    /// Decodes the file at `audioPath` and streams it to the native entry points
    /// (onDecodeStarted, then data calls in stream order, then exactly one end call).
    /// May return before decoding ends; the entry points may be called on another thread.
    virtual void startDecode(const std::string& audioPath) = 0;
    /// Stops the decode in progress, if any, and returns once it calls no entry point any more.
    /// A host that cannot stop a decode returns at once (the default); the game then ignores
    /// whatever such a stream still sends before the next stream's onDecodeStarted.
    virtual void cancelDecode() {}
    /// A JSON array of song objects for `keyword` (empty: all songs).
    virtual std::string getSongListJSON(const std::string& keyword) = 0;
    /// A JSON array of artist objects for `keyword` (empty: all artists).
    virtual std::string getAllArtist(const std::string& keyword) = 0;
    /// Opens the host's song picker; a picked song comes back through loadSongFromAndroid.
    virtual void search() = 0;
    /// Whether search() opens a picker at all; a host without one says so, and the game tells the
    /// player the other way in.
    virtual bool hasMusicPicker() const { return true; }
    /// A stable installation id, or empty.
    virtual std::string getUUID() = 0;
    virtual void loadAd() = 0;
    /// Shows a modal dialog (an empty button title means no such button) and returns an id unique
    /// among the open dialogs; the answer comes back through alertDidDismiss.
    virtual std::string showNativeAlert(const std::string& title, const std::string& message,
                                        const std::string& cancelTitle, const std::string& returnTitle,
                                        const std::string& otherTitle) = 0;

    /// The host the game talks to; null until one is installed.
    static HostActivity* current();
    /// Installs `host` (not owned); null uninstalls.
    static void setCurrent(HostActivity* host);
};

}  // namespace vexatune
