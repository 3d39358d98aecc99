// The scratch file that holds a Vorbis song's floats while its peak is found, so the song is
// decoded once: written in order on a writer thread, or where each segment falls in the song.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexatune {

// Scratch file traffic goes in blocks of this many bytes: a few hundred system calls for a song
// instead of one or two for every piece, and the page cache takes each in large folios.
constexpr size_t kScratchBlockBytes = 1 << 20;
constexpr size_t kScratchBlockFloats = kScratchBlockBytes / sizeof(float);

// The scratch file of a Vorbis song's floats: an unlinked file in $TMPDIR (else /tmp). The floats
// are appended in blocks written on a thread of its own, so the decoding, which all else waits for,
// never waits for the file system; or, decoded in segments on several threads, each written where
// it falls in the song. They are read back in order, and each block read is cut from the file at
// once, while the analysis still works on the samples before it, instead of all at the close.
class ScratchSpool {
public:
    /// Null when no file can be made.
    static std::unique_ptr<ScratchSpool> open();
    ~ScratchSpool();
    ScratchSpool(const ScratchSpool&) = delete;
    ScratchSpool& operator=(const ScratchSpool&) = delete;

    /// Appends `n` floats; false once a block could not be written.
    bool append(const float* x, size_t n);
    /// Writes `n` floats where float `at` of the file goes, from any thread; false when they could
    /// not be written (and so is finishWriting then).
    bool writeAt(size_t at, const float* x, size_t n);
    /// Waits until every float appended is in the file; false when one is not.
    bool finishWriting();
    /// The next `n` floats in the order they were appended (after finishWriting); false when the
    /// file holds fewer.
    bool read(float* out, size_t n);

private:
    explicit ScratchSpool(int fd) : fd_(fd) {}

    // One full block waits while another is written: the decoding thread waits only when the
    // file system falls two blocks behind. The writer starts with the first block.
    void handOver();
    void writeBlocks();
    bool writeWhole(const std::vector<float>& block);
    bool readNextBlock();

    const int fd_;
    std::vector<float> filling_;  // the block the decoding thread appends to
    std::vector<float> waiting_;  // a full block for the writer (or an empty one to reuse)
    bool blockWaiting_ = false;
    bool done_ = false;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable blockWaits_, roomForBlock_;
    std::thread writer_;
    std::vector<float> readBlock_;
    size_t readAt_ = 0;
    off_t readOffset_ = 0;
};

}  // namespace vexatune
