// Band features of one analysis window, computed against the window before it.
#include "analysis/wave_data.h"

#include <algorithm>
#include <cmath>

#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "game/game_data_manager.h"

namespace vexatune {

namespace {
// Magnitudes are scaled down by this, and bins above kMaxMagnitude after scaling are treated as
// overloaded and left out of every sum, so one loud bin cannot dominate a band.
constexpr float kMagnitudeScale = 150.0f;
constexpr float kMaxMagnitude = 10.0f;
// The total flux only counts bins whose magnitude more than quadrupled since the last window.
constexpr float kTotalFluxRise = 4.0f;

bool isOverloaded(float magnitude) { return std::isnan(magnitude) || std::fabs(magnitude) > kMaxMagnitude; }
}  // namespace

WaveDataBuffers::WaveDataBuffers(int size)
    : fftSize(std::max(size, 0)),
      magnitudes(new float[static_cast<std::size_t>(fftSize)]()),
      spectrum(new std::complex<float>[static_cast<std::size_t>(fftSize / 2 + 1)]()) {}

bool WaveData::init() { return init(MusicLibManager::sharedInstance()->getEngineDataFFTWindowSize()); }

bool WaveData::init(int fftSize) { return init(std::make_unique<WaveDataBuffers>(fftSize)); }

bool WaveData::init(std::unique_ptr<WaveDataBuffers> buffers) {
    buffers_ = std::move(buffers);
    return true;
}

void WaveData::clearFields() {
    timestamp_ = 0;
    flux_ = 0;
    totalEnergy_ = 0;
    isPeakForEasy_ = false;
    isPeakForEasyBand_.fill(false);
    isLongnoteForEasyBand_.fill(false);
    hasCandidateForEasy_ = false;
    thresholdForEasy_ = 0;
    isComplete_ = false;
    bandFlux_.fill(0);
    bandEnergy_.fill(0);
    bandThresholdForEasy_.fill(0);
}

void WaveData::computeFeatures(const WaveData* previous, int startBin, int endBin, int bandWidth) {
    float* mags = magnitudes();
    const std::complex<float>* spec = spectrum();
    if (!mags || !spec) return;
    // A previous frame without arrays has left the detector's window and cannot be compared with.
    const float* prev = previous ? previous->magnitudes() : nullptr;

    // Never read past the spectrum, whatever the bin settings say.
    int last = std::min(endBin, fftSize() / 2 + 1);
    if (prev) last = std::min(last, previous->fftSize() / 2 + 1);
    const int first = std::max(startBin, 0);
    const long bandedEnd = static_cast<long>(startBin) + 6L * bandWidth;

    int count = 0;
    float sum = 0;
    float totalFlux = 0;
    std::array<float, kBandCount> energy{};
    std::array<float, kBandCount> flux{};
    for (int i = first; i < last; ++i) {
        const float re = spec[i].real();
        const float im = spec[i].imag();
        const float m = std::sqrt(re * re + im * im) / kMagnitudeScale;
        mags[i] = m;
        if (isOverloaded(m)) continue;
        float bandRise = 0;
        float totalRise = 0;
        if (prev) {
            if (isOverloaded(prev[i])) continue;
            bandRise = m - prev[i];
            totalRise = m - kTotalFluxRise * prev[i];
        }
        ++count;
        sum += m;
        if (i < bandedEnd) {
            const int band = (i - startBin) / bandWidth;
            energy[band] += m;
            if (bandRise > 0) flux[band] += bandRise;
        }
        if (totalRise > 0) totalFlux += totalRise;
    }

    flux_ = totalFlux;
    totalEnergy_ = sum / static_cast<float>(count);  // NaN when no bin counted
    for (int k = 0; k < kBandCount; ++k) {
        bandEnergy_[k] = energy[k] / static_cast<float>(bandWidth);
        bandFlux_[k] = flux[k];
    }
}

void WaveData::calcInitalData() {
    MusicLibManager* manager = MusicLibManager::sharedInstance();
    vexa::RefArray<WaveData>* window = manager->getWaveDataList();
    WaveData* previous = window ? window->back() : nullptr;
    computeFeatures(previous, manager->getEngineDataStart(), manager->getEngineDataEnd(),
                    manager->getEngineDataRange());

    NoteListModel* chart = NoteListModel::sharedInstance();
    vexa::RefArray<NoteModel>* notes = nullptr;
    switch (GameDataManager::sharedInstance()->getGameDifficulty()) {
        case GameDifficultyEasy: notes = chart->getEasyList(); break;
        case GameDifficultyNormal: notes = chart->getNormalList(); break;
        case GameDifficultyHard: notes = chart->getHardList(); break;
        case GameDifficultyCrazy: notes = chart->getCrazyList(); break;
        default: return;
    }
    manager->analyzeWaveData(this, notes, window);
}

float WaveData::getThresholdPeakValueForEasy() const {
    return flux_ > thresholdForEasy_ ? flux_ - thresholdForEasy_ : 0.0f;
}

float WaveData::bandThresholdPeakValueForEasy(int band) const {
    const float f = bandFlux_[band - 1];
    const float t = bandThresholdForEasy_[band - 1];
    return f > t ? f - t : 0.0f;
}

}  // namespace vexatune
