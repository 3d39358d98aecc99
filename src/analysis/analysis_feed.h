// What a decoding host streams into, in the game and in vexatune-chart alike: the song reaches the
// analysis on a thread of its own, MP3 frames decoded on several threads, each piece as the mono
// samples the analysis keeps of it. One road from a file to a chart, so the two cannot drift.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/analysed_mono.h"
#include "analysis/progress_meter.h"
#include "platform/entry_points.h"

namespace vexatune {

class Mp3ParallelDecoder;

// The host's thread reads and decodes the song while the feed's thread passes the audio before it
// to the analysis (gameEntryPoints()), so the analysis costs next to no time beside the decoding.
// MP3 frames become here the very 16-bit PCM the analysis's own frame decoder yields for each
// frame (mp3_parallel_decoder.h), and the analysis mixes and keeps exactly the same samples of one
// frame's PCM as of the frame itself: the chart is the same. The feed takes the length at the end,
// so a PCM song is decoded once (DesktopHost's one pass). The feed's thread and the MP3 decoder's
// threads live from a stream's start to its end or its stop.
class AnalysisFeed final : public EntryPoints {
public:
    /// `progress` (0..1, may be empty) is called on the host's thread as the song streams.
    /// `onFinished` is the end of a stream that decoded, on the feed's thread once the analysis
    /// has had every piece and the true length; empty runs the game's own end (onDecodeFinished:
    /// the cache file, the play list, the notification).
    explicit AnalysisFeed(std::function<void(double)> progress = {}, std::function<void()> onFinished = {});
    /// Waits for the stream's end to be passed on (or drops it, when it never ends).
    ~AnalysisFeed() override;
    AnalysisFeed(const AnalysisFeed&) = delete;
    AnalysisFeed& operator=(const AnalysisFeed&) = delete;

    /// Waits until the analysis has had every call of the stream that has ended; after this the
    /// feed's thread is gone. A stream that never ended is dropped.
    void finish();
    /// Whether the last stream ended in an error.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec) override;
    void processAudioData(const void* data, int byteCount) override;
    void processEncodedMP3Data(const void* data, int byteCount) override;
    bool takesLengthAtEnd() const override { return true; }
    // The analysis reads these, and AnalysedMono hands it exactly these: nothing else is used.
    SamplesRead samplesRead(int channelCount, int sampleRateHz) const override;
    void onDecodeLength(float durationSec) override;
    void onDecodeFinished() override;
    void onDecodeError() override;
    void onDecodeStopping() override;
    void onDecodeStopped() override;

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
    // of 64 channels is half a megabyte: one such piece may always wait). The feed's thread is
    // woken for a batch, not for every piece: a wake-up costs the decoding thread a system call.
    static constexpr size_t kMaxQueued = 512;
    static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
    static constexpr size_t kBatch = 64;
    static constexpr size_t kBatchBytes = 256 * 1024;

    void pushAudio(const void* data, int byteCount);
    void push(Item item);
    bool batchReady() const;
    void forwardToAnalysis();
    void endConsumer();
    /// Joins the feed's thread and the MP3 decoder's (the stream has ended or was dropped).
    void joinStream();

    std::function<void()> onFinished_;
    const bool reportsProgress_;
    ProgressMeter progress_;
    int channels_ = 1;
    AnalysedMono mono_;
    std::atomic<bool> failed_{false};
    // Set by a stop, from any thread: nothing more is queued or passed on.
    std::atomic<bool> dropped_{false};

    std::mutex mutex_;
    std::condition_variable itemReady_, roomLeft_;
    std::deque<Item> queue_;
    bool controlQueued_ = false;  // a start, an end or a stop waits in the queue
    bool consumerEnded_ = false;  // the feed's thread has passed the stream's end on and gone
    size_t queuedBytes_ = 0;
    std::vector<std::vector<unsigned char>> spare_;  // byte buffers of forwarded pieces, for reuse
    // The pushing thread's share of them, taken under the lock it holds for a push anyway.
    std::vector<std::vector<unsigned char>> spareHere_;
    std::thread consumer_;
    // Used on the host's thread, or on the thread that stopped and joined it; its threads are gone
    // before anything it hands frames to.
    std::unique_ptr<Mp3ParallelDecoder> frames_;
};

}  // namespace vexatune
