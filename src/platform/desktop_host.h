// The host on a desktop: decodes songs from files on a thread of its own and streams them to the
// game's entry points. MP3 goes frame by frame (the game decodes each frame itself); WAV, FLAC, Ogg
// and the other formats libsndfile reads go as interleaved 16-bit PCM.
//
// Supported: startDecode, getUUID, showNativeAlert (logged). Not yet: the music library
// (getSongListJSON and getAllArtist answer "[]"), the picker (search does nothing) and ads (none on
// desktop).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/entry_points.h"
#include "platform/host_activity.h"

namespace vexatune {

class DesktopHost : public HostActivity {
public:
    /// Sample frames per PCM piece: a multiple of 4, so every piece holds a whole number of
    /// decimation steps at any resample factor and the frames never depend on where pieces end.
    static constexpr int kPcmPieceFrames = 4096;

    /// Streams to `sink` (not owned; must outlive the host).
    explicit DesktopHost(EntryPoints& sink = gameEntryPoints());
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Starts decoding `audioPath` on the host's thread and returns at once; waits first for a
    /// decode still running. Ends in exactly one of onDecodeFinished or onDecodeError.
    void startDecode(const std::string& audioPath) override;
    /// Blocks until the decode started last has delivered its final call.
    void waitForDecode();
    /// Decodes on the calling thread (what the decoding thread runs).
    void decodeNow(const std::string& audioPath);

    std::string getSongListJSON(const std::string& keyword) override;
    std::string getAllArtist(const std::string& keyword) override;
    void search() override;
    /// A random id made on first use and kept in "device-id" in the writable directory.
    std::string getUUID() override;
    void loadAd() override;
    /// Logs the dialog and returns a fresh id; nothing is shown and no answer comes back yet.
    std::string showNativeAlert(const std::string& title, const std::string& message,
                                const std::string& cancelTitle, const std::string& returnTitle,
                                const std::string& otherTitle) override;

private:
    EntryPoints& sink_;
    std::thread decodeThread_;
    std::atomic<int> alertCount_{0};
};

/// What a first pass over a file found, before anything is streamed.
struct AudioProbe {
    enum class Kind { None, Pcm, Mp3 };
    Kind kind = Kind::None;
    int channels = 0;
    int sampleRateHz = 0;
    /// Sample frames that really decode (per channel), not what a header claims.
    long long frames = 0;
    double durationSec() const { return sampleRateHz > 0 ? double(frames) / sampleRateHz : 0.0; }
};

/// Finds out how `path` decodes: libsndfile formats other than MP3 are PCM; anything else is
/// scanned for MPEG audio frames. Kind::None when the file holds no decodable audio.
AudioProbe probeAudioFile(const std::string& path);

/// Whether the start of `path` is audio a song can be: a file libsndfile reads as PCM, or one
/// whose first megabyte after its ID3v2 tag holds a run of MP3 frames. Reads only the start, so
/// a large file that is no song is told in milliseconds; probeAudioFile says the rest.
bool fileStartHoldsAudio(const std::string& path);

}  // namespace vexatune
