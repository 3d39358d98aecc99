// The host of an analysis worker: instead of decoding the song, it passes on the stream the
// song's decoder process sends (audio_stream.h), on a thread of its own as a decoding host would.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "audio_stream.h"
#include "platform/desktop_host.h"

namespace vexatune {

class StreamedSongHost final : public DesktopHost {
public:
    enum class Ending { None, Finished, NoAudio, StreamCut };

    /// `progress` (may be empty), `onLength` and `onFinished` (the end of a stream that decoded,
    /// in place of the game's) are called on the host's thread.
    StreamedSongHost(AudioStreamReader& stream, std::function<void(double)> progress,
                     std::function<void(float durationSec)> onLength, std::function<void()> onFinished);
    ~StreamedSongHost() override;

    /// Passes the stream to the game's entry points; the path is the decoder's business.
    void startDecode(const std::string& audioPath) override;
    /// Blocks until the stream has ended and the game has had its last call.
    void waitForStream();
    /// How the stream ended; read after waitForStream().
    Ending ending() const { return ending_; }

private:
    void passOn();

    AudioStreamReader& stream_;
    std::function<void(double)> progress_;
    std::function<void(float)> onLength_;
    std::function<void()> onFinished_;
    Ending ending_ = Ending::None;
    std::thread thread_;
};

}  // namespace vexatune
