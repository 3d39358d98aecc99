#include "chart_job.h"

#include <unistd.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "chart/note_model.h"
#include "chart/note_types.h"
#include "analysed_mono.h"
#include "chart_file_writer.h"
#include "engine/core/file_utils.h"
#include "engine/core/settings_store.h"
#include "engine/scene/director.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "platform/audio_probe_ahead.h"
#include "platform/desktop_host.h"
#include "platform/entry_points.h"
#include "platform/mp3_parallel_decoder.h"
#include "progress_meter.h"
#include "streamed_song_host.h"

namespace vexatune {

namespace {

// Main-thread hand-overs still queued when the decode has ended are drained within a few frames;
// this bound only keeps a completion that never clears the analysing flag from spinning for ever.
constexpr int kMaxFramesAfterDecode = 1000;

// Watches the stream go by (how far it is, and whether it failed) and passes it to the game on a
// thread of its own: the host's thread reads and decodes the song while the analysis works on the
// audio before it, so the analysis costs next to no time beside the decoding. MP3 frames are
// decoded here, on several threads, into the very 16-bit PCM the analysis's own frame decoder
// yields for each frame (mp3_parallel_decoder.h), and reach the game as that PCM; the analysis
// mixes and keeps exactly the same samples from one frame's PCM as from the frame itself, so the
// chart is the same. Each piece is
// handed over as the mono samples the analysis keeps of it (analysed_mono.h): the queue then holds
// four times the audio, and a short stall of either thread does not hold up the other.
class PipelinedEntryPoints final : public EntryPoints {
public:
    /// `onLength` gets the song's true length and `onFinished` the end of a stream that decoded,
    /// both on the analysis thread; an error goes to the game as it comes.
    PipelinedEntryPoints(std::function<void(double)> progress, std::function<void(float)> onLength,
                         std::function<void()> onFinished)
        : progress_(std::move(progress)),
          onLength_(std::move(onLength)),
          onFinished_(std::move(onFinished)),
          frames_(Mp3ParallelDecoder::threadsForThisMachine(),
                  [this](const std::int16_t* pcm, int count) { pushAudio(pcm, count * static_cast<int>(sizeof(std::int16_t))); }) {
        consumer_ = std::thread([this] { forwardToGame(); });
    }
    ~PipelinedEntryPoints() override { finish(); }

    /// Waits until the game has had every call; after this the analysis thread is gone.
    void finish() {
        if (!consumer_.joinable()) return;
        push(Item{Item::Kind::Stop});
        consumer_.join();
    }

    void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec) override {
        channels_ = channelCount > 0 ? channelCount : 1;
        progress_.start(sampleRateHz, durationSec);
        frames_.start();
        Item item{Item::Kind::Started};
        mono_.start(channelCount, sampleRateHz);
        item.channels = mono_.channels();
        item.rateHz = mono_.rateHz();
        item.durationSec = durationSec;
        push(std::move(item));
    }
    void processAudioData(const void* data, int byteCount) override {
        pushAudio(data, byteCount);
        progress_.advance(double(byteCount) / (2.0 * channels_));
    }
    void processEncodedMP3Data(const void* data, int byteCount) override {
        static_assert(std::endian::native == std::endian::little, "the PCM is handed on as little-endian bytes");
        frames_.feed(data, byteCount);  // a rejected frame yields nothing
        progress_.advanceMp3Frame(data, byteCount);
    }
    bool takesLengthAtEnd() const override { return true; }
    // The game reads these, and mono_ hands it exactly these: nothing else of a piece is used.
    SamplesRead samplesRead(int channelCount, int sampleRateHz) const override {
        return gameEntryPoints().samplesRead(channelCount, sampleRateHz);
    }
    void onDecodeLength(float durationSec) override {
        frames_.finish();
        Item item{Item::Kind::Length};
        item.durationSec = durationSec;
        push(std::move(item));
    }
    void onDecodeFinished() override {
        frames_.finish();
        push(Item{Item::Kind::Finished});
    }
    void onDecodeError() override {
        frames_.finish();
        failed_ = true;
        push(Item{Item::Kind::Error});
    }

    bool failed() const { return failed_; }

private:
    struct Item {
        enum class Kind { Started, Audio, Length, Finished, Error, Stop };
        explicit Item(Kind k) : kind(k) {}
        Kind kind;
        int channels = 0;
        int rateHz = 0;
        int songPeak = 0;  // AnalysedMono::songPeak after this piece
        float durationSec = 0;
        std::vector<unsigned char> bytes;
    };
    // Enough audio in flight to ride over the analysis's slower windows, little enough that the
    // memory stays small and fixed whatever the song's length or its channel count (a PCM piece
    // of 64 channels is half a megabyte: one such piece may always wait). The analysis thread is
    // woken for a batch, not for every piece: a wake-up costs the decoding thread a system call.
    static constexpr size_t kMaxQueued = 512;
    static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
    static constexpr size_t kBatch = 64;
    static constexpr size_t kBatchBytes = 256 * 1024;

    void pushAudio(const void* data, int byteCount) {
        data = mono_.reduce(data, byteCount, &byteCount);
        if (!data) return;  // the analysis would read nothing of it
        Item item{Item::Kind::Audio};
        item.songPeak = mono_.songPeak();
        if (byteCount > 0) {
            if (!spareHere_.empty()) {
                item.bytes = std::move(spareHere_.back());
                spareHere_.pop_back();
            }
            const auto* p = static_cast<const unsigned char*>(data);
            item.bytes.assign(p, p + byteCount);
        }
        push(std::move(item));
    }

    void push(Item item) {
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [this] {
            return consumerEnded_ || queue_.empty() || (queue_.size() < kMaxQueued && queuedBytes_ < kMaxQueuedBytes);
        });
        if (consumerEnded_) return;  // the stream has ended: nobody is left to take it
        const bool control = item.kind != Item::Kind::Audio;
        queuedBytes_ += item.bytes.size();
        queue_.push_back(std::move(item));
        if (spareHere_.empty()) spareHere_.swap(spare_);
        if (control) controlQueued_ = true;
        if (batchReady()) itemReady_.notify_one();
    }

    bool batchReady() const { return controlQueued_ || queue_.size() >= kBatch || queuedBytes_ >= kBatchBytes; }

    void forwardToGame() {
        EntryPoints& game = gameEntryPoints();
        std::deque<Item> batch;
        int peakTold = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                for (Item& done : batch)
                    if (done.bytes.capacity() > 0) spare_.push_back(std::move(done.bytes));
                batch.clear();
                itemReady_.wait(lock, [this] { return batchReady(); });
                batch.swap(queue_);
                controlQueued_ = false;
                queuedBytes_ = 0;
                roomLeft_.notify_one();
            }
            for (Item& item : batch) {
                switch (item.kind) {
                    case Item::Kind::Started: game.onDecodeStarted(item.channels, item.rateHz, item.durationSec); break;
                    case Item::Kind::Audio:
                        if (item.songPeak > peakTold) {
                            peakTold = item.songPeak;
                            MusicLibManager::sharedInstance()->noteSourcePeak(peakTold);
                        }
                        // An empty piece is passed on as the host gave it; the game ignores it.
                        game.processAudioData(item.bytes.data(), static_cast<int>(item.bytes.size()));
                        break;
                    case Item::Kind::Length:
                        if (onLength_) onLength_(item.durationSec);
                        break;
                    case Item::Kind::Finished:
                        onFinished_();
                        // Nothing comes after a stream's end: the thread ends with it, so finish()
                        // waits for the chart's file alone, not for one more wake-up of this thread.
                        endConsumer();
                        return;
                    case Item::Kind::Error: game.onDecodeError(); break;
                    case Item::Kind::Stop: return;
                }
            }
        }
    }

    void endConsumer() {
        {
            std::lock_guard lock(mutex_);
            consumerEnded_ = true;
        }
        roomLeft_.notify_all();
    }

    ProgressMeter progress_;
    std::function<void(float)> onLength_;
    std::function<void()> onFinished_;
    int channels_ = 1;
    AnalysedMono mono_;
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable itemReady_, roomLeft_;
    std::deque<Item> queue_;
    bool controlQueued_ = false;  // a start, an end or a stop waits in the queue
    bool consumerEnded_ = false;  // the analysis thread has passed the stream's end on and gone
    size_t queuedBytes_ = 0;
    std::vector<std::vector<unsigned char>> spare_;  // byte buffers of forwarded pieces, for reuse
    // The pushing thread's share of them, taken under the lock it holds for a push anyway.
    std::vector<std::vector<unsigned char>> spareHere_;
    std::thread consumer_;
    // Last: its threads are gone before anything it hands frames to.
    Mp3ParallelDecoder frames_;
};

}  // namespace

const char* difficultyName(GameDifficulty difficulty) {
    switch (difficulty) {
        case GameDifficultyEasy: return "easy";
        case GameDifficultyNormal: return "normal";
        case GameDifficultyHard: return "hard";
        case GameDifficultyCrazy: return "crazy";
    }
    return "?";
}

ChartResult chartSong(const ChartRequest& request, const std::function<void(double)>& progress) {
    ChartResult result;
    const auto startTime = std::chrono::steady_clock::now();
    vexa::FileUtils* files = vexa::FileUtils::getInstance();

    // No setting changes a chart (the one the analysis reads, the game speed, only sets how fast
    // notes fall in play): they come from their defaults, and no settings database is opened or
    // written, which on a fresh directory costs a run a score of disk flushes. With --out only the
    // one file named appears.
    vexa::SettingsStore::useMemoryOnly();
    if (!request.outPath.empty()) {
        const std::filesystem::path outDir = std::filesystem::absolute(request.outPath).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(outDir, ec)) {
            result.error = "cannot write the chart file " + request.outPath + ": " + outDir.string() + " is not a directory";
            return result;
        }
        files->setWritablePath(outDir.string());
    } else if (!request.dataDir.empty()) {
        files->createDirectories(request.dataDir);
        files->setWritablePath(request.dataDir);
    }

    // The audio path must be absolute: a relative one names a packaged asset to the game.
    vexa::RefPtr<SongModel> song = SongModel::create();
    song->setTitle(request.title);
    song->setArtistName(request.artist);
    song->setAlbumName("");
    song->setAudioPath(std::filesystem::absolute(request.audioPath).lexically_normal().string());
    song->setIsRMC(false);
    GameDataManager* game = GameDataManager::sharedInstance();
    game->setSelectedSongModel(song.get());
    game->setGameDifficulty(request.difficulty);

    NoteListModel::purgeSharedInstance();
    MusicLibManager* analysis = MusicLibManager::sharedInstance();
    // Testing aid: VEXATUNE_CHART_SEED=N draws the lanes from a generator seeded with N, so two
    // builds can be checked to chart a song identically (bench/compare-charts). Charts made for
    // play leave it unset and get lanes from a fresh random seed, as the game does.
    if (const char* seed = std::getenv("VEXATUNE_CHART_SEED"); seed && *seed) {
        auto engine = std::make_shared<std::mt19937>(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)));
        analysis->setRandomSource([engine] { return static_cast<std::uint32_t>((*engine)()); });
    }

    // The end of a stream that decoded, on the analysis thread. Nothing plays here, so the game's
    // own ending (which also builds the play list and holds the whole chart text to save it) is
    // not run: the chart goes straight to its file, and the analysis is over.
    const std::string cachePath = request.outPath.empty() ? song->getMusicScorePath() : request.outPath;
    bool finished = false, written = false, noNotes = false;
    std::string whyNotWritten;
    auto complete = [&] {
        // The stream ends here: the analysis puts its last windows through the detector.
        analysis->endStream(nullptr, /*finished*/ true);
        finished = true;
        // A chart without a note is no chart (the song is silent): no file, so the game analyses
        // the song again instead of playing an empty stage.
        noNotes = analysis->analysedNotes().empty();
        if (!noNotes) written = ChartFileWriter::write(
            cachePath,
            [&](const auto& sink) {
                return NoteListModel::sharedInstance()->writeCacheText(song.get(), request.difficulty,
                                                                       analysis->analysedNotes(), sink);
            },
            &whyNotWritten);
        analysis->setIsAnalyzing(false);
    };

    // The song comes decoded from another process, or is decoded here.
    std::optional<PipelinedEntryPoints> sink;
    std::unique_ptr<DesktopHost> host;
    StreamedSongHost* streamed = nullptr;
    auto setLength = [song](float durationSec) { song->setDuration(durationSec); };
    if (request.stream) {
        auto h = std::make_unique<StreamedSongHost>(*request.stream, progress, setLength, complete);
        streamed = h.get();
        host = std::move(h);
    } else {
        sink.emplace(progress, setLength, complete);
        host = std::make_unique<DesktopHost>(*sink);
        host->useProbeAhead(request.probeAhead);
    }
    HostActivity* previousHost = HostActivity::current();
    HostActivity::setCurrent(host.get());

    analysis->setIsAnalyzing(true);
    analysis->analyze();
    if (streamed) {
        streamed->waitForStream();
    } else {
        host->waitForDecode();
        sink->finish();
    }
    vexa::Scheduler* scheduler = vexa::Director::getInstance()->getScheduler();
    // A failed decode clears the analysing flag last, on the main thread: pumping until it drops
    // runs everything the analysis queued.
    for (int frame = 0; frame < kMaxFramesAfterDecode && analysis->getIsAnalyzing(); ++frame)
        scheduler->update(0.0f);
    HostActivity::setCurrent(previousHost);

    const bool noAudio = streamed ? streamed->ending() == StreamedSongHost::Ending::NoAudio : sink->failed();
    if (noAudio) {
        result.error = "holds no audio that decodes (not audio, empty, or damaged beyond use)";
    } else if (streamed && streamed->ending() == StreamedSongHost::Ending::StreamCut) {
        result.error = "the decoding of the song stopped before its end";
    } else if (!finished) {
        result.error = "the analysis did not finish";
    } else if (noNotes) {
        result.error = "no notes found: the song is silent";
    } else if (!written) {
        result.error = whyNotWritten;
    } else {
        result.ok = true;
        result.cachePath = cachePath;
        double previous = -1e9;
        for (const ChartNote& note : analysis->analysedNotes()) {
            ++result.notes;
            if (note.noteType == DJNoteTypeLongNote || note.longNoteDurationSec > 0) ++result.longNotes;
            if (std::fabs(note.syncTimeSec - previous) <= NoteListModel::kDoubleNoteWindowSec) ++result.doubleNotes;
            previous = note.syncTimeSec;
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    return result;
}

}  // namespace vexatune
