// Real forward FFT of one fixed power-of-two length, on FFTW single precision.
#pragma once

#include <complex>

#include "engine/core/ref.h"

struct fftwf_plan_s;

namespace vexatune {

class Fft : public vexa::Ref {
public:
    /// Null unless `n` is a power of two of at least 2. The plan is made here, once.
    static vexa::RefPtr<Fft> create(int n) { return vexa::makeRef<Fft>(n); }

    Fft() = default;
    ~Fft() override;
    bool init(int n);

    int size() const { return n_; }
    /// Reads `n` samples and writes n/2 + 1 bins, each 2 * sum x[j] e^(-2 pi i k j / n): the analysis
    /// thresholds are tuned to twice the unnormalised DFT. `in` and `out` need no special alignment.
    void forward(const float* in, std::complex<float>* out);

private:
    int n_ = 0;
    float* in_ = nullptr;
    std::complex<float>* out_ = nullptr;
    fftwf_plan_s* plan_ = nullptr;
};

}  // namespace vexatune
