// The window batches of an analysis and the threads that compute them.
#include "analysis/spectrum_workers.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace vexatune {

namespace {
constexpr std::uint64_t kNextMask = 0xffffffffu;

std::uint64_t claimWord(std::size_t count, std::size_t next) {
    return static_cast<std::uint64_t>(count) << 32 | static_cast<std::uint64_t>(next);
}
}  // namespace

SpectrumWorkers::SpectrumWorkers(vexa::RefPtr<Fft> fft, Bands bands, int threads, int batchWindows)
    : fft_(std::move(fft)), bands_(bands), n_(fft_->size()), capacity_(std::max(batchWindows, 1)) {
    const auto capacity = static_cast<std::size_t>(capacity_);
    for (Batch& b : batches_) {
        b.samples = std::make_unique<float[]>(capacity * static_cast<std::size_t>(n_));
        b.frames.reserve(capacity);
        b.previous.reserve(capacity);
        b.missing = std::make_unique<std::atomic<int>[]>(capacity);
    }
    handedBack_.reserve(capacity);
    const int count = std::max(threads, 1);
    for (int i = 0; i <= count; ++i) workspaces_.push_back(std::make_unique<Fft::Workspace>(n_));
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        try {
            threads_.emplace_back([this, i] { threadMain(i); });
        } catch (const std::system_error&) {
            break;  // fewer threads, or none: the decoding thread computes what they do not
        }
    }
}

SpectrumWorkers::~SpectrumWorkers() {
    // No thread may still be inside a batch when the frames and the arrays go.
    if (inFlight_) waitForBatch();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool SpectrumWorkers::add(const float* samples, WaveData* frame) {
    Batch& b = *gathering_;
    const std::size_t i = b.frames.size();
    std::memcpy(b.samples.get() + i * static_cast<std::size_t>(n_), samples, sizeof(float) * static_cast<std::size_t>(n_));
    b.frames.emplace_back(frame);
    b.previous.push_back(lastAdded_);
    lastAdded_ = frame;
    return b.frames.size() >= static_cast<std::size_t>(capacity_);
}

const std::vector<vexa::RefPtr<WaveData>>& SpectrumWorkers::next() {
    handedBack_.clear();
    if (inFlight_) {
        waitForBatch();
        handedBack_.swap(inFlight_->frames);
        inFlight_->previous.clear();
        inFlight_ = nullptr;
    }
    Batch& b = *gathering_;
    if (b.frames.empty()) return handedBack_;

    const std::size_t count = b.frames.size();
    // The first window's predecessor, if any, is in a batch that is complete by now.
    b.missing[0].store(1, std::memory_order_relaxed);
    for (std::size_t i = 1; i < count; ++i) b.missing[i].store(2, std::memory_order_relaxed);
    b.done.store(0, std::memory_order_relaxed);
    inFlight_ = gathering_;
    gathering_ = inFlight_ == &batches_[0] ? &batches_[1] : &batches_[0];
    shared_.store(inFlight_, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++handedOver_;
        // Publishes the batch: a thread that takes a window from this word sees all of it.
        claim_.store(claimWord(count, 0), std::memory_order_release);
    }
    wake_.notify_all();
    return handedBack_;
}

bool SpectrumWorkers::idle() const { return !inFlight_ && gathering_->frames.empty(); }

void SpectrumWorkers::work(Fft::Workspace& workspace) {
    std::uint64_t word = claim_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t next = word & kNextMask;
        if (next >= word >> 32) return;
        if (!claim_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        magnitudesStep(static_cast<int>(next), workspace);
        word = claim_.load(std::memory_order_acquire);
    }
}

void SpectrumWorkers::magnitudesStep(int index, Fft::Workspace& workspace) {
    // The batch stays in flight until this window is done: the pointer read here is its batch.
    Batch& b = *shared_.load(std::memory_order_acquire);
    const auto i = static_cast<std::size_t>(index);
    const std::size_t count = b.frames.size();
    WaveData* frame = b.frames[i].get();
    fft_->forward(b.samples.get() + i * static_cast<std::size_t>(n_), frame->spectrum(), workspace);
    frame->computeMagnitudes(b.previous[i], bands_.startBin, bands_.endBin);
    // This window's band features, and its successor's, wait for these magnitudes; whoever brings
    // the last of them sums them. Once the last window is summed the batch may be gone: nothing of
    // it is read after that.
    if (b.missing[i].fetch_sub(1, std::memory_order_acq_rel) == 1) bandStep(b, i, count);
    if (i + 1 < count && b.missing[i + 1].fetch_sub(1, std::memory_order_acq_rel) == 1) bandStep(b, i + 1, count);
}

void SpectrumWorkers::bandStep(Batch& b, std::size_t i, std::size_t count) {
    b.frames[i]->computeBandFeatures(b.previous[i], bands_.startBin, bands_.endBin, bands_.bandWidth);
    if (b.done.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(count)) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_all();
    }
}

void SpectrumWorkers::waitForBatch() {
    Batch& b = *inFlight_;
    const int count = static_cast<int>(b.frames.size());
    work(*workspaces_[0]);
    if (b.done.load(std::memory_order_acquire) == count) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return b.done.load(std::memory_order_acquire) == count; });
}

void SpectrumWorkers::threadMain(int index) {
    Fft::Workspace& workspace = *workspaces_[static_cast<std::size_t>(index)];
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || handedOver_ != seen; });
            if (stopping_) return;
            seen = handedOver_;
        }
        work(workspace);
    }
}

}  // namespace vexatune
