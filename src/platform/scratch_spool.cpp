#include "platform/scratch_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vexatune {

std::unique_ptr<ScratchSpool> ScratchSpool::open() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vexatune-pcm-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(pattern.c_str());
    return std::unique_ptr<ScratchSpool>(new ScratchSpool(fd));
}

ScratchSpool::~ScratchSpool() {
    finishWriting();
    ::close(fd_);
}

bool ScratchSpool::append(const float* x, size_t n) {
    if (filling_.capacity() == 0) filling_.reserve(kScratchBlockFloats);
    while (n > 0) {
        const size_t take = std::min(n, kScratchBlockFloats - filling_.size());
        filling_.insert(filling_.end(), x, x + take);
        x += take;
        n -= take;
        if (filling_.size() == kScratchBlockFloats) handOver();
    }
    return !failed_.load(std::memory_order_relaxed);
}

bool ScratchSpool::writeAt(size_t at, const float* x, size_t n) {
    const char* p = reinterpret_cast<const char*>(x);
    const off_t offset = static_cast<off_t>(at * sizeof(float));
    size_t done = 0;
    while (done < n * sizeof(float)) {
        const ssize_t w = ::pwrite(fd_, p + done, n * sizeof(float) - done, offset + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_.store(true);
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool ScratchSpool::finishWriting() {
    if (!filling_.empty()) handOver();
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        blockWaits_.notify_one();
        writer_.join();
    }
    return !failed_.load(std::memory_order_relaxed);
}

bool ScratchSpool::read(float* out, size_t n) {
    while (n > 0) {
        if (readAt_ == readBlock_.size() && !readNextBlock()) return false;
        const size_t take = std::min(n, readBlock_.size() - readAt_);
        std::memcpy(out, readBlock_.data() + readAt_, take * sizeof(float));
        readAt_ += take;
        out += take;
        n -= take;
    }
    return true;
}

void ScratchSpool::handOver() {
    if (!writer_.joinable()) writer_ = std::thread([this] { writeBlocks(); });
    {
        std::unique_lock lock(mutex_);
        roomForBlock_.wait(lock, [this] { return !blockWaiting_; });
        waiting_.swap(filling_);
        blockWaiting_ = true;
    }
    blockWaits_.notify_one();
    filling_.clear();
    filling_.reserve(kScratchBlockFloats);
}

void ScratchSpool::writeBlocks() {
    std::vector<float> block;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            blockWaits_.wait(lock, [this] { return blockWaiting_ || done_; });
            if (!blockWaiting_) return;
            block.swap(waiting_);
            blockWaiting_ = false;
        }
        roomForBlock_.notify_one();
        if (!failed_.load(std::memory_order_relaxed) && !writeWhole(block)) failed_.store(true);
    }
}

bool ScratchSpool::writeWhole(const std::vector<float>& block) {
    const char* p = reinterpret_cast<const char*>(block.data());
    size_t left = block.size() * sizeof(float);
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool ScratchSpool::readNextBlock() {
    readBlock_.resize(kScratchBlockFloats);
    char* p = reinterpret_cast<char*>(readBlock_.data());
    size_t got = 0;
    while (got < kScratchBlockBytes) {
        const ssize_t n = ::pread(fd_, p + got, kScratchBlockBytes - got, readOffset_ + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // Where the file system cannot cut a hole the pages simply wait for the close.
    if (got > 0) ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, readOffset_, static_cast<off_t>(got));
    readOffset_ += static_cast<off_t>(got);
    readBlock_.resize(got / sizeof(float));
    readAt_ = 0;
    return !readBlock_.empty();
}

}  // namespace vexatune
