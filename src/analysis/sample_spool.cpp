// Blocks of samples in an unlinked file in $TMPDIR (else /tmp), or in memory when none can be made.
#include "analysis/sample_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace vexatune {

namespace {
// Large enough that the file sees few system calls (one per 64 kB), small enough that a loud song,
// which spools until its first loud sample, costs no memory to speak of.
constexpr std::size_t kBlockSamples = 32 * 1024;

bool writeAll(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t w = ::write(fd, p, bytes);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        bytes -= static_cast<std::size_t>(w);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t bytes, off_t offset) {
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t r = ::pread(fd, p, bytes, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        offset += r;
        bytes -= static_cast<std::size_t>(r);
    }
    return true;
}

int openUnlinkedFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vexatune-level-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}
}  // namespace

SampleSpool::~SampleSpool() { clear(); }

void SampleSpool::append(const std::int16_t* samples, std::size_t count) {
    size_ += count;
    while (count > 0) {
        if (block_.capacity() < kBlockSamples) block_.reserve(kBlockSamples);
        const std::size_t take = std::min(count, kBlockSamples - block_.size());
        block_.insert(block_.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (block_.size() == kBlockSamples) writeBlock();
    }
}

void SampleSpool::writeBlock() {
    if (fd_ < 0 && !noFile_) {
        fd_ = openUnlinkedFile();
        noFile_ = fd_ < 0;
    }
    // Blocks go to memory once the file cannot take them, so every sample still comes back in order.
    if (inMemory_.empty() && fd_ >= 0 && writeAll(fd_, block_.data(), block_.size() * sizeof(std::int16_t))) {
        inFile_ += block_.size();
        block_.clear();
        return;
    }
    inMemory_.push_back(std::move(block_));
    block_ = {};
}

bool SampleSpool::drain(const std::function<bool(const std::int16_t*, std::size_t)>& visit) {
    bool ok = true;
    const auto done = [this, &ok] {
        clear();
        return ok;
    };
    if (inFile_ > 0) {
        std::vector<std::int16_t> buffer(kBlockSamples);
        for (std::size_t at = 0; at < inFile_; at += kBlockSamples) {
            const std::size_t n = std::min(kBlockSamples, inFile_ - at);
            if (!readAll(fd_, buffer.data(), n * sizeof(std::int16_t), static_cast<off_t>(at * sizeof(std::int16_t)))) {
                ok = false;
                break;
            }
            if (!visit(buffer.data(), n)) return done();
        }
    }
    for (const std::vector<std::int16_t>& block : inMemory_)
        if (!visit(block.data(), block.size())) return done();
    if (!block_.empty()) visit(block_.data(), block_.size());
    return done();
}

void SampleSpool::clear() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    noFile_ = false;
    inFile_ = 0;
    size_ = 0;
    inMemory_.clear();
    block_ = {};  // its memory too: a loud song spools no more
}

}  // namespace vexatune
