// An MP3 file parsed frame by frame through libmpg123 (not decoded), read through a stdio buffer,
// with what its leading ID3v2 tag hides. Only the host's decoders and probes include it.
#pragma once

#include <mpg123.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace vexatune {

/// mpg123_init, once for the process.
void initMpg123();

// The ID3v2 tag at the start of a file, as far as it matters to finding the audio.
struct Id3v2Prefix {
    off_t fileBytes = 0;
    /// Bytes the tag takes (header, body, footer); 0 without a tag.
    off_t tagBytes = 0;
    /// The tag claims more than the file holds. mpg123 would skip it all and find nothing, yet
    /// the audio of such a file (a tag written with a wrong size) usually follows a short real tag.
    bool runsPastEnd() const { return tagBytes > fileBytes; }
};

// mpg123 reads a header and a body per frame; through a stdio buffer that is a few large reads
// instead of two system calls for every frame. `base` hides the first bytes of the file from
// mpg123 (the header of an ID3v2 tag that claims more than the file holds).
struct BufferedFile {
    FILE* file = nullptr;
    off_t base = 0;
};

// The rate and channels of a Layer III frame: a song is the frames of one such format.
struct FrameFormat {
    int rateHz = 0;
    int channels = 0;
    bool operator==(const FrameFormat&) const = default;
    bool operator<(const FrameFormat& o) const {
        return rateHz != o.rateHz ? rateHz < o.rateHz : channels < o.channels;
    }
};

struct Mpg123File {
    static constexpr size_t kReadBufferBytes = 64 * 1024;
    mpg123_handle* handle = nullptr;
    // glibc ignores the size given to setvbuf without a buffer and reads in blocks of 4 kB.
    std::unique_ptr<char[]> readBuffer{new char[kReadBufferBytes]};
    FILE* file = nullptr;
    BufferedFile source;
    Id3v2Prefix id3;
    bool open = false;
    /// Set when the last next() stopped on an error rather than at the end of the stream.
    bool readError = false;
    enum class InfoFrame { Parse, PassOn };
    /// With InfoFrame::PassOn the LAME/Xing info frame comes out of next() like any other frame,
    /// for a decoder that reads its gapless values; with Parse the parser keeps it to itself.
    explicit Mpg123File(const std::string& path, InfoFrame infoFrame = InfoFrame::Parse);
    ~Mpg123File();
    Mpg123File(const Mpg123File&) = delete;
    Mpg123File& operator=(const Mpg123File&) = delete;
    /// The next frame parsed (not decoded); false at the end or where the stream cannot go on.
    bool next();
    /// Samples per channel that gapless decoding cuts (encoder delay and end padding), as the
    /// info frame gives them; 0 without one. Known once the first frame has been parsed.
    long long gaplessTrim();
    /// Where the current frame starts in the file.
    off_t frameStart() const { return mpg123_framepos(handle) + source.base; }
    /// The current frame's format, or {} when it is not a Layer III frame.
    std::optional<FrameFormat> layer3Format();
};

}  // namespace vexatune
