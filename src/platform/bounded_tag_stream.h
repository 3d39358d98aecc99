// A song file as TagLib reads it, with the oversized texts of its leading ID3v2 tag or of its FLAC
// Vorbis comments cut short. TagLib turns a whole frame into a string of 4 bytes a character, and copies it again for
// each read, before anything of ours can cut it: a 10 MB title cost 140 MB. The file is never
// changed; only what TagLib is shown of it.
#pragma once

#include <taglib/tfilestream.h>

#include <string>
#include <vector>

namespace vexatune {

class BoundedTagStream : public TagLib::IOStream {
public:
    /// Bytes of a text frame's body kept (its encoding byte included): enough for the characters
    /// a tag keeps (platform/tag_text.h) and one more, in any of ID3v2's encodings.
    static const unsigned kMaxTextFrameBytes;

    /// Opens `path` read-only; isOpen() tells whether that worked.
    explicit BoundedTagStream(const std::string& path);

    TagLib::FileName name() const override { return file_.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long = 0, unsigned long = 0) override {}
    void removeBlock(unsigned long = 0, unsigned long = 0) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return file_.isOpen(); }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return position_; }
    long length() override { return length_; }
    void truncate(long) override {}

    /// Whether a frame of the file's tag was cut (for tests).
    bool cutAnyFrame() const { return segments_.size() > 1; }

private:
    /// A run of the bytes shown: from the file at `fileOffset`, or `bytes` when that is -1.
    struct Segment {
        long start = 0;
        long size = 0;
        long fileOffset = -1;
        TagLib::ByteVector bytes;
    };
    /// The bytes [start, start + size) of the file shown as `bytes`.
    struct Cut {
        long start = 0;
        long size = 0;
        TagLib::ByteVector bytes;
    };
    void planCuts();
    std::vector<Cut> id3v2Cuts(long fileLength);
    std::vector<Cut> flacCuts(long fileLength);
    TagLib::ByteVector readAt(long offset, unsigned long length);
    void addFileRun(long fileOffset, long size);
    void addBytes(const TagLib::ByteVector& bytes);

    TagLib::FileStream file_;
    std::vector<Segment> segments_;
    long length_ = 0;
    long position_ = 0;
};

}  // namespace vexatune
