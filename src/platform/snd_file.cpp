#include "platform/snd_file.h"

#include <mutex>

namespace vexatune {

namespace {

// libsndfile writes the reason of a failed open to one buffer for the whole process, so opens on
// two threads at once (the chart tool probes a song while it reads the tags) take turns.
std::mutex& sndfileOpenMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

SndFile::SndFile(const std::string& path) {
    std::lock_guard lock(sndfileOpenMutex());
    file = sf_open(path.c_str(), SFM_READ, &info);
}

SndFile::~SndFile() {
    if (file) sf_close(file);
}

bool SndFile::storesIntegers() const {
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return true;
        default: return false;
    }
}

void SndFile::prepareRead() {
    // Float files scale to the full 16-bit range instead of clipping at +-1 LSB. Asking for it
    // makes libsndfile decode the whole file once to find its peak; integer samples never use
    // the scale, so they skip that pass.
    if (!storesIntegers()) sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
}

long long readFloatFrames(SNDFILE* file, int channels, float* out, long long want) {
    long long filled = 0;
    while (filled < want) {
        const sf_count_t got = sf_readf_float(file, out + filled * channels, want - filled);
        if (got <= 0) break;
        filled += got;
    }
    return filled;
}

}  // namespace vexatune
