#include "fft_warm_up.h"

#include "analysis/music_lib_manager.h"
#include "platform/fft.h"

namespace vexatune {

// FFTW keeps every problem it has planned for the rest of the process: planning the same length
// again, as the analysis does, takes microseconds instead of the milliseconds of the first plan,
// and yields the same plan. The plan made here is dropped at once; Fft serialises the planner, so
// the analysis's own plan only waits for this one to finish.
FftWarmUp::FftWarmUp(GameDifficulty difficulty) {
    const MusicLibManager::EngineParameters* p = MusicLibManager::engineParametersFor(difficulty);
    if (!p) return;
    const int n = p->fftWindowSize;
    thread_ = std::thread([n] { Fft::create(n); });
}

FftWarmUp::~FftWarmUp() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace vexatune
