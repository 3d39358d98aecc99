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
// Running a plan (fftwf_execute_dft_r2c) is safe from any thread.
std::mutex& plannerMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

// fftwf_malloc gives every array the same (SIMD) alignment, so a workspace always suits the plan.
Fft::Workspace::Workspace(int n)
    : in_(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(n)))),
      out_(static_cast<std::complex<float>*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(n / 2 + 1)))) {}

Fft::Workspace::~Workspace() {
    fftwf_free(in_);
    fftwf_free(out_);
}

bool Fft::init(int n) {
    if (n < 2 || (n & (n - 1)) != 0) return false;
    n_ = n;
    own_ = std::make_unique<Workspace>(n);
    if (!own_->in_ || !own_->out_) return false;
    std::lock_guard<std::mutex> lock(plannerMutex());
    // FFTW_ESTIMATE: no timing runs and no wisdom, so every run plans the same way at once.
    plan_ = fftwf_plan_dft_r2c_1d(n, own_->in_, reinterpret_cast<fftwf_complex*>(own_->out_), FFTW_ESTIMATE);
    return plan_ != nullptr;
}

Fft::~Fft() {
    std::lock_guard<std::mutex> lock(plannerMutex());
    if (plan_) fftwf_destroy_plan(plan_);
}

void Fft::forward(const float* in, std::complex<float>* out) { forward(in, out, *own_); }

void Fft::forward(const float* in, std::complex<float>* out, Workspace& workspace) const {
    std::memcpy(workspace.in_, in, sizeof(float) * static_cast<std::size_t>(n_));
    // The plan was made out of place on arrays of this alignment: the same codelets run here.
    fftwf_execute_dft_r2c(plan_, workspace.in_, reinterpret_cast<fftwf_complex*>(workspace.out_));
    // Each part times 2, as complex<float> * float does; two bins at a time where SSE is there.
    const int bins = n_ / 2 + 1;
    const std::complex<float>* result = workspace.out_;
    int k = 0;
#if defined(__SSE__)
    const float* from = reinterpret_cast<const float*>(result);
    float* to = reinterpret_cast<float*>(out);
    const __m128 two = _mm_set1_ps(2.0f);
    for (; k + 2 <= bins; k += 2) _mm_storeu_ps(to + 2 * k, _mm_mul_ps(_mm_loadu_ps(from + 2 * k), two));
#endif
    for (; k < bins; ++k) out[k] = result[k] * 2.0f;
}

}  // namespace vexatune
