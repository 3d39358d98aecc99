#include "analysed_mono.h"

namespace vexatune {

void AnalysedMono::start(int channelCount, int sampleRateHz) {
    channels_ = channelCount;
    rateHz_ = sampleRateHz;
    factor_ = sampleRateHz > 50000 ? 4 : sampleRateHz > 30000 ? 2 : 1;
    reduce_ = channelCount >= 1 && sampleRateHz > 0 && sampleRateHz % factor_ == 0 && sampleRateHz / factor_ <= 30000;
}

const void* AnalysedMono::reduce(const void* data, int byteCount, int* outBytes) {
    if (!reduce_) {
        *outBytes = byteCount;
        return data;
    }
    // As the analysis reads a piece: whole sample frames only, the decimation starting again at
    // its first frame, the two channels mixed with a division that rounds toward zero.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const long frameBytes = 2L * channels_;
    const long step = frameBytes * factor_;
    const long kept = !data || byteCount < frameBytes ? 0 : (byteCount - frameBytes) / step + 1;
    *outBytes = static_cast<int>(kept * 2);
    if (kept == 0) return nullptr;
    mono_.resize(static_cast<std::size_t>(kept));
    auto sample = [](const std::uint8_t* p) {
        return static_cast<int>(
            static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0]) | static_cast<std::uint16_t>(p[1]) << 8));
    };
    for (long k = 0; k < kept; ++k) {
        const std::uint8_t* frame = bytes + k * step;
        mono_[static_cast<std::size_t>(k)] =
            static_cast<std::int16_t>(channels_ >= 2 ? (sample(frame) + sample(frame + 2)) / 2 : sample(frame));
    }
    return mono_.data();
}

}  // namespace vexatune
