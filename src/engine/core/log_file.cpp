#include "engine/core/log_file.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace vexa {

namespace {
constexpr const char* kCut = " [line cut]";
}  // namespace

LogFile::LogFile(std::string path, std::uintmax_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) return;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    size_ = ec ? 0 : size;
    // A file left past the bound (by a build that kept none) is moved aside at once.
    if (size_ >= maxBytes_) rotate();
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

void LogFile::rotate() {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // Moving it aside failed (a read-only folder): start the file over rather than let it grow.
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    size_ = 0;
}

void LogFile::write(const char* level, const std::string& text) {
    if (!file_) return;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d %s ", static_cast<int>(now.tv_usec / 1000), level);

    const std::uintmax_t head = std::char_traits<char>::length(stamp) + 1;
    const std::uintmax_t room = maxBytes_ > head + 16 ? maxBytes_ - head - 16 : 0;
    const bool cut = text.size() > room;
    const std::size_t kept = cut ? static_cast<std::size_t>(room) : text.size();
    const std::uintmax_t bytes = head + kept + (cut ? std::char_traits<char>::length(kCut) : 0);
    if (size_ > 0 && size_ + bytes > maxBytes_) rotate();
    if (!file_) return;
    std::fputs(stamp, file_);
    std::fwrite(text.data(), 1, kept, file_);
    if (cut) std::fputs(kCut, file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += bytes;
}

}  // namespace vexa
