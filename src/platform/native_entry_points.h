// The game's entry points that a host calls while it decodes a song, and when the player picks one.
// Defined by the game (analysis/); both the desktop host and the JNI bridge call exactly these.
#pragma once

#include <string>

namespace vexatune {

/// Once per decode, before any data: the stream's channel count, sample rate and length.
void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec);
/// Interleaved 16-bit little-endian PCM; `data` is read only during the call.
void processAudioData(const void* data, int ignored, int byteCount);
/// One whole MP3 frame; `data` is read only during the call.
void processEncodedMP3Data(const void* data, int ignored, int byteCount);
void onDecodeFinished();
void onDecodeError();
void onYoutubeProcessingError();
/// A song picked in the host's picker.
void loadSongFromAndroid(const std::string& title, const std::string& artistName, const std::string& albumName,
                         const std::string& audioPath);

}  // namespace vexatune
