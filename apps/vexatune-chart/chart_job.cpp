#include "chart_job.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "chart/note_model.h"
#include "chart/note_types.h"
#include "engine/core/file_utils.h"
#include "engine/core/notification_center.h"
#include "engine/scene/director.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "platform/desktop_host.h"
#include "platform/entry_points.h"

namespace vexatune {

namespace {

constexpr const char* kAnalyzeFinished = "NOTIFICATION_ANALYZE_FINISHED";
// Main-thread hand-overs still queued when the decode has ended are drained within a few frames;
// this bound only keeps a completion that never clears the analysing flag from spinning for ever.
constexpr int kMaxFramesAfterDecode = 1000;

// Passes the stream to the game and watches it go by: how far it is, and whether it failed.
class WatchingEntryPoints final : public EntryPoints {
public:
    explicit WatchingEntryPoints(std::function<void(double)> progress) : progress_(std::move(progress)) {}

    void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec) override {
        channels_ = channelCount > 0 ? channelCount : 1;
        rateHz_ = sampleRateHz;
        durationSec_ = durationSec;
        gameEntryPoints().onDecodeStarted(channelCount, sampleRateHz, durationSec);
    }
    void processAudioData(const void* data, int byteCount) override {
        gameEntryPoints().processAudioData(data, byteCount);
        advance(double(byteCount) / (2.0 * channels_));
    }
    void processEncodedMP3Data(const void* data, int byteCount) override {
        gameEntryPoints().processEncodedMP3Data(data, byteCount);
        // MPEG-1 Layer III frames hold 1152 samples, MPEG-2 and 2.5 frames 576.
        const auto* bytes = static_cast<const unsigned char*>(data);
        advance(byteCount >= 2 && ((bytes[1] >> 3) & 3) == 3 ? 1152 : 576);
    }
    void onDecodeFinished() override { gameEntryPoints().onDecodeFinished(); }
    void onDecodeError() override {
        failed_ = true;
        gameEntryPoints().onDecodeError();
    }

    bool failed() const { return failed_; }

private:
    void advance(double frames) {
        framesSeen_ += frames;
        if (!progress_ || rateHz_ <= 0 || durationSec_ <= 0) return;
        const int percent = static_cast<int>(100 * framesSeen_ / (rateHz_ * double(durationSec_)));
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            progress_(std::min(1.0, percent / 100.0));
        }
    }

    std::function<void(double)> progress_;
    int channels_ = 1;
    int rateHz_ = 0;
    float durationSec_ = 0;
    double framesSeen_ = 0;
    int lastPercent_ = -1;
    std::atomic<bool> failed_{false};
};

NoteArray* listFor(NoteListModel* chart, GameDifficulty difficulty) {
    switch (difficulty) {
        case GameDifficultyEasy: return chart->getEasyList();
        case GameDifficultyNormal: return chart->getNormalList();
        case GameDifficultyHard: return chart->getHardList();
        case GameDifficultyCrazy: return chart->getCrazyList();
    }
    return nullptr;
}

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

    // With --out the chart is made in a private directory beside the target and then put in place,
    // so only the one file named appears.
    std::string scratchDir;
    if (!request.outPath.empty()) {
        std::filesystem::path out = std::filesystem::absolute(request.outPath);
        std::string pattern = (out.parent_path() / ".vexatune-chart-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            result.error = "cannot write to " + out.parent_path().string();
            return result;
        }
        scratchDir = pattern;
        files->setWritablePath(scratchDir);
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

    bool finished = false;
    int observerTag = 0;
    vexa::NotificationCenter::getInstance()->addObserver(&observerTag, kAnalyzeFinished,
                                                         [&finished](vexa::Ref*) { finished = true; });

    WatchingEntryPoints sink(progress);
    DesktopHost host(sink);
    HostActivity* previousHost = HostActivity::current();
    HostActivity::setCurrent(&host);

    analysis->setIsAnalyzing(true);
    analysis->analyze();
    host.waitForDecode();
    vexa::Scheduler* scheduler = vexa::Director::getInstance()->getScheduler();
    // Both endings clear the analysing flag last, on the main thread: pumping until it drops runs
    // everything the analysis queued, so nothing of this chart is left to run in the next one.
    for (int frame = 0; frame < kMaxFramesAfterDecode && analysis->getIsAnalyzing(); ++frame)
        scheduler->update(0.0f);

    HostActivity::setCurrent(previousHost);
    vexa::NotificationCenter::getInstance()->removeObserver(&observerTag, kAnalyzeFinished);

    const std::string cachePath = song->getMusicScorePath();
    if (sink.failed()) {
        result.error = "holds no audio that decodes (not audio, empty, or damaged beyond use)";
    } else if (!finished) {
        result.error = "the analysis did not finish";
    } else if (!files->isFileExist(cachePath)) {
        result.error = "the chart file could not be written to " + cachePath;
    } else {
        result.ok = true;
        result.cachePath = cachePath;
        if (NoteArray* notes = listFor(NoteListModel::sharedInstance(), request.difficulty)) {
            double previous = -1e9;
            for (const auto& note : *notes) {
                ++result.notes;
                if (note->getNoteType() == DJNoteTypeLongNote || note->getLongNoteDuration() > 0) ++result.longNotes;
                if (std::fabs(note->getSyncTime() - previous) <= NoteListModel::kDoubleNoteWindowSec) ++result.doubleNotes;
                previous = note->getSyncTime();
            }
        }
    }

    if (!scratchDir.empty()) {
        if (result.ok) {
            std::error_code ec;
            std::filesystem::rename(cachePath, request.outPath, ec);
            if (ec) {
                result.ok = false;
                result.error = "cannot write " + request.outPath + ": " + ec.message();
            } else {
                result.cachePath = request.outPath;
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(scratchDir, ec);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    return result;
}

}  // namespace vexatune
