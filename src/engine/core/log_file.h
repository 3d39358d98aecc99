// The log file: lines appended with a time and a level, kept to a bounded size by moving a full
// file aside as "<name>.1" (replacing the one before) and starting a new one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vexa {

class LogFile {
public:
    /// The file's name in the writable directory.
    static constexpr const char* kFileName = "log.txt";
    /// A file reaching this size is moved aside; a single longer line is cut to it. The two files
    /// together never hold much more than twice this.
    static constexpr std::uintmax_t kMaxBytes = 1 << 20;

    explicit LogFile(std::string path, std::uintmax_t maxBytes = kMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// False when the file could not be opened.
    bool isOpen() const { return file_ != nullptr; }
    /// Appends "<time> <level> <text>\n", moving the file aside first when the line would take it
    /// past the bound.
    void write(const char* level, const std::string& text);

private:
    void rotate();

    std::string path_;
    std::uintmax_t maxBytes_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
};

}  // namespace vexa
