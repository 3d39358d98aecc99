// The player's music folder as the host's song and artist lists: a scan reads every audio file's
// tags with TagLib and keeps them in an SQLite index keyed by path, modification time and size, so
// the next start reads only the files that changed. Searches match title, artist and album as
// substrings of their search keys (searchKey: canonical form, full case folding, accents ignored)
// in every script.
//
// The index lives in the writable directory ("music-library.sqlite"); album pictures found in the
// tags are written next to it ("album-art/<id>.jpg" or ".png") and named in the lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace vexatune {

class MusicLibrary {
public:
    static constexpr const char* kDatabaseFileName = "music-library.sqlite";
    static constexpr const char* kPictureFolder = "album-art";

    /// How far the scan in progress (or the last one) has come.
    struct Progress {
        int found = 0;    // audio files in the folder (known once the folder has been walked)
        int scanned = 0;  // of those, looked at so far
        bool done = false;
    };
    /// What the last finished scan did.
    struct ScanStats {
        int files = 0;      // audio files found
        int read = 0;       // new or changed: tags read
        int unchanged = 0;  // known with the same time and size: not opened
        int removed = 0;    // gone from the folder: dropped from the index
    };

    /// The index and pictures go to `dataDir` (the writable directory).
    explicit MusicLibrary(std::string dataDir);
    /// Stops a running scan first.
    virtual ~MusicLibrary();
    MusicLibrary(const MusicLibrary&) = delete;
    MusicLibrary& operator=(const MusicLibrary&) = delete;

    /// Opens (or makes) the index; false when it cannot be opened, and the lists are then empty.
    /// An index the program cannot use (another layout, damaged) is made again from nothing.
    bool open();

    /// Scans `musicDir` on a worker thread; the lists grow as songs are read. A scan still running
    /// is stopped first.
    void startScan(const std::string& musicDir);
    /// Scans on the calling thread (what the worker runs).
    void scan(const std::string& musicDir);
    /// Asks a running scan to stop and waits for it; what it had read stays in the index.
    void stopScan();
    void waitForScan();
    Progress progress() const {
        return {found_.load(std::memory_order_acquire), scanned_.load(std::memory_order_acquire),
                done_.load(std::memory_order_acquire)};
    }
    ScanStats lastScanStats() const;
    /// Grows each time songs read by a scan become visible in the lists.
    std::uint64_t revision() const { return revision_.load(std::memory_order_acquire); }

    // The lists are virtual so that the host and the game, which reach the library through
    // current(), call them through its table: a program that never makes a library (the chart
    // tool) then links none of the index, and loads neither SQLite nor ICU.

    /// The host song list: every playable song whose title, artist or album contains `keyword`
    /// (all songs when it is empty), by title.
    virtual std::string songListJSON(const std::string& keyword);
    /// The host artist list: the artists of those songs with their song counts and a picture.
    virtual std::string artistListJSON(const std::string& keyword);

    /// The XDG music directory of the user ($XDG_CONFIG_HOME/user-dirs.dirs), else ~/Music.
    static std::string defaultMusicDir();

    /// The library the desktop program scans; null when none is set (music_library_current.cpp).
    static MusicLibrary* current();
    static void setCurrent(MusicLibrary* library);

private:
    struct Row;
    struct Writer;
    bool createSchema();
    void writeRows(Row* rows, std::size_t count);
    std::string picturePathFor(const std::string& audioPath, const std::string& mimeType) const;

    std::string dataDir_;
    sqlite3* db_ = nullptr;
    mutable std::mutex dbMutex_;  // one connection, shared by the scan and the lists
    std::unique_ptr<Writer> writer_;  // the write statements of the scan in progress
    std::thread worker_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> found_{0};
    std::atomic<int> scanned_{0};
    std::atomic<bool> done_{true};
    std::atomic<std::uint64_t> revision_{0};
    mutable std::mutex statsMutex_;
    ScanStats stats_;
};

}  // namespace vexatune
