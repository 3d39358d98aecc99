#include "platform/fft.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vexatune {

namespace {
// FFTW's planner keeps global state: making or destroying plans on two threads at once corrupts it.
std::mutex& plannerMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

bool Fft::init(int n) {
    if (n < 2 || (n & (n - 1)) != 0) return false;
    n_ = n;
    std::lock_guard<std::mutex> lock(plannerMutex());
    in_ = static_cast<float*>(fftwf_malloc(sizeof(float) * n));
    out_ = static_cast<std::complex<float>*>(fftwf_malloc(sizeof(fftwf_complex) * (n / 2 + 1)));
    if (!in_ || !out_) return false;
    // FFTW_ESTIMATE: no timing runs and no wisdom, so every run plans the same way at once.
    plan_ = fftwf_plan_dft_r2c_1d(n, in_, reinterpret_cast<fftwf_complex*>(out_), FFTW_ESTIMATE);
    return plan_ != nullptr;
}

Fft::~Fft() {
    std::lock_guard<std::mutex> lock(plannerMutex());
    if (plan_) fftwf_destroy_plan(plan_);
    fftwf_free(in_);
    fftwf_free(out_);
}

void Fft::forward(const float* in, std::complex<float>* out) {
    std::memcpy(in_, in, sizeof(float) * n_);
    fftwf_execute(plan_);
    // Each part times 2, as complex<float> * float does; two bins at a time where SSE is there.
    const int bins = n_ / 2 + 1;
    int k = 0;
#if defined(__SSE__)
    const float* from = reinterpret_cast<const float*>(out_);
    float* to = reinterpret_cast<float*>(out);
    const __m128 two = _mm_set1_ps(2.0f);
    for (; k + 2 <= bins; k += 2) _mm_storeu_ps(to + 2 * k, _mm_mul_ps(_mm_loadu_ps(from + 2 * k), two));
#endif
    for (; k < bins; ++k) out[k] = out_[k] * 2.0f;
}

}  // namespace vexatune
