// Real forward FFT of one fixed power-of-two length, on FFTW single precision.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/ref.h"

struct fftwf_plan_s;

namespace vexatune {

class Fft : public vexa::Ref {
public:
    /// The arrays one thread transforms in: FFTW runs a plan on other arrays only when they have
    /// the alignment of the plan's own, so each thread that shares the plan gets these.
    class Workspace {
    public:
        explicit Workspace(int n);
        ~Workspace();
        Workspace(const Workspace&) = delete;
        Workspace& operator=(const Workspace&) = delete;

    private:
        friend class Fft;
        float* in_ = nullptr;
        std::complex<float>* out_ = nullptr;
    };

    enum class Planning { Now, AtFirstTransform };

    /// Null unless `n` is a power of two of at least 2. The plan is made here, once.
    static vexa::RefPtr<Fft> create(int n) { return vexa::makeRef<Fft>(n, Planning::Now); }
    /// The same, but the plan is made by the first transform (on whichever thread runs it): a
    /// caller that makes the transform before it has samples does not wait for FFTW's planner,
    /// which takes milliseconds the first time in a process and is shared by every thread.
    static vexa::RefPtr<Fft> createPlannedLater(int n) { return vexa::makeRef<Fft>(n, Planning::AtFirstTransform); }

    Fft() = default;
    ~Fft() override;
    bool init(int n, Planning planning = Planning::Now);

    int size() const { return n_; }
    /// Reads `n` samples and writes n/2 + 1 bins, each 2 * sum x[j] e^(-2 pi i k j / n): the analysis
    /// thresholds are tuned to twice the unnormalised DFT. `in` and `out` need no special alignment.
    void forward(const float* in, std::complex<float>* out);
    /// The same transform in `workspace` (one made for this length): several threads may run it at
    /// once, each in its own workspace, and every one gets exactly the bins forward() gives.
    void forward(const float* in, std::complex<float>* out, Workspace& workspace) const;
    /// The same transforms of `n` 16-bit samples, each read as sample / 32768 (a float in [-1, 1),
    /// exactly): the values go straight into the plan's input array, which the float forms copy into.
    void forward(const std::int16_t* in, std::complex<float>* out);
    void forward(const std::int16_t* in, std::complex<float>* out, Workspace& workspace) const;

private:
    /// Makes the plan unless it is made; false when FFTW made none.
    bool planned() const;
    /// Transforms what workspace.in_ holds into `out`.
    void transform(std::complex<float>* out, Workspace& workspace) const;

    int n_ = 0;
    std::unique_ptr<Workspace> own_;  // forward()'s own
    mutable std::once_flag planOnce_;
    mutable fftwf_plan_s* plan_ = nullptr;
};

}  // namespace vexatune
