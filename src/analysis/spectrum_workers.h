// Computes the spectra and band features of an analysis's windows on a few threads of its own, a
// batch at a time, while the decoding thread runs the detector over the batch before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/wave_data.h"
#include "engine/core/ref.h"
#include "platform/fft.h"

namespace vexatune {

class SpectrumWorkers {
public:
    /// The bins the features are summed over, as the engine parameters give them.
    struct Bands {
        int startBin = 0;
        int endBin = 0;
        int bandWidth = 0;
    };

    /// Starts `threads` threads (at least one) for windows of `fft`'s length, gathered in batches
    /// of `batchWindows`. The thread that calls the rest is the decoding thread; it helps compute
    /// when it waits for a batch.
    SpectrumWorkers(vexa::RefPtr<Fft> fft, Bands bands, int threads, int batchWindows);
    /// Waits for the batch in flight (its frames are not handed back), then stops and joins the
    /// threads. What is still gathered is dropped.
    ~SpectrumWorkers();
    SpectrumWorkers(const SpectrumWorkers&) = delete;
    SpectrumWorkers& operator=(const SpectrumWorkers&) = delete;

    /// Gathers a full window: `samples` (N floats, copied) go to `frame`'s spectrum and features,
    /// computed against the window gathered before it (none for the first). True once the batch
    /// is full: call next().
    bool add(const float* samples, WaveData* frame);
    /// Waits for the batch in flight, helping to compute it, then hands the gathered windows to the
    /// threads. Returns the frames of the batch that was in flight (none when none was), computed
    /// and in stream order; they stay until the next call.
    const std::vector<vexa::RefPtr<WaveData>>& next();
    /// No batch in flight and nothing gathered.
    bool idle() const;

    int threadCount() const { return static_cast<int>(threads_.size()); }

private:
    struct Batch {
        std::unique_ptr<float[]> samples;  // capacity x N
        std::vector<vexa::RefPtr<WaveData>> frames;
        std::vector<const WaveData*> previous;  // the frame each window is compared with
        // Per window, the magnitudes still missing before its band features can be summed: its own
        // and, when that frame is in this batch too, its predecessor's.
        std::unique_ptr<std::atomic<int>[]> missing;
        std::atomic<int> done{0};
    };

    /// Takes and computes windows of the batch in flight until none is left to take.
    void work(Fft::Workspace& workspace);
    void magnitudesStep(int index, Fft::Workspace& workspace);
    void bandStep(Batch& batch, std::size_t index, std::size_t count);
    void waitForBatch();
    void threadMain(int index);

    const vexa::RefPtr<Fft> fft_;
    const Bands bands_;
    const int n_;
    const int capacity_;

    Batch batches_[2];
    Batch* gathering_ = &batches_[0];
    Batch* inFlight_ = nullptr;   // the decoding thread's view
    std::atomic<Batch*> shared_{nullptr};  // the batch the threads take windows from
    // The next window to take (low half) and the windows of the batch in flight (high half), in one
    // word: a thread that takes one always takes it from the batch now in flight.
    std::atomic<std::uint64_t> claim_{0};
    // The window gathered last. It keeps its arrays until the next one has been compared with it:
    // it is in a batch, or the newest frame of the detector's window, which never gives them up.
    const WaveData* lastAdded_ = nullptr;
    std::vector<vexa::RefPtr<WaveData>> handedBack_;

    std::vector<std::unique_ptr<Fft::Workspace>> workspaces_;  // [0]: the decoding thread's
    std::mutex mutex_;
    std::condition_variable wake_;      // a batch was handed over, or the threads must stop
    std::condition_variable finished_;  // the batch in flight is complete
    std::uint64_t handedOver_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vexatune
