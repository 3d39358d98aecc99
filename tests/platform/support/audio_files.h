// Small audio files for the platform and command-line tests, written with libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexatune::testing {

enum class AudioFormat { Wav, Flac, Ogg, Opus };

/// `frames` sample frames of a tone with a loud burst every quarter second, interleaved.
std::vector<int16_t> makeToneBursts(int sampleRateHz, int channels, int frames);
/// Writes `samples` (interleaved) as 16-bit WAV/FLAC or as Ogg Vorbis or Opus (48 kHz only); false on
/// failure.
bool writeAudioFile(const std::string& path, AudioFormat format, int sampleRateHz, int channels,
                    const std::vector<int16_t>& samples);
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
/// A committed fixture of tests/platform/fixtures.
std::string fixturePath(const std::string& name);

}  // namespace vexatune::testing
