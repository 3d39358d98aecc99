// The decoded song as one process hands it to others: the decoder of a song writes the same
// stream to the analysis worker of every difficulty asked for, so the song is decoded once.
//
// A stream is a run of messages, each a header {kind, payload bytes} and its payload, in the
// order a host calls the game's entry points. Each audio message is one piece exactly as the host
// gave it: the analysis restarts its decimation at every piece, so the pieces must arrive whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexatune {

enum class AudioStreamKind : std::uint32_t {
    Song = 1,  // title, artist and audio path, each ended by '\0'
    Started,   // int32 channels, int32 sample rate, float seconds (the header's claim)
    Audio,     // interleaved 16-bit PCM
    Length,    // float seconds that really decoded
    Finished,
    Error,
    Peak,  // int32: the song's largest absolute sample so far, over all its channels
           // (AnalysedMono::songPeak), sent before the Audio piece it grew with
};

struct AudioStreamHeader {
    AudioStreamKind kind;
    std::uint32_t bytes;
};

/// Writes one stream to several pipes. The descriptors are made non-blocking: while one reader
/// lags, `onWaiting(index)` is called about once a second, and a reader that has gone is dropped
/// without holding up the others.
class AudioStreamWriter {
public:
    AudioStreamWriter(std::vector<int> fds, std::function<void(std::size_t waitingFor)> onWaiting);
    ~AudioStreamWriter();
    AudioStreamWriter(const AudioStreamWriter&) = delete;
    AudioStreamWriter& operator=(const AudioStreamWriter&) = delete;

    void put(AudioStreamKind kind, const void* payload, std::size_t bytes);
    /// Writes what is buffered to every reader still there.
    void flush();
    bool anyReaderLeft() const;

private:
    void writeTo(std::size_t index, const unsigned char* data, std::size_t bytes);

    std::vector<int> fds_;
    std::function<void(std::size_t)> onWaiting_;
    std::vector<unsigned char> buffer_;
};

/// Reads a stream message by message from a descriptor.
class AudioStreamReader {
public:
    explicit AudioStreamReader(int fd) : fd_(fd) {}
    /// The next message; its payload stays valid until the next call. False at the end of the
    /// input or at a message that cannot be whole (the writer stopped in the middle of one).
    bool next(AudioStreamHeader& header, const unsigned char*& payload);

private:
    bool fill(std::size_t bytes);

    int fd_;
    std::vector<unsigned char> buffer_;
    std::size_t start_ = 0, end_ = 0;
};

}  // namespace vexatune
