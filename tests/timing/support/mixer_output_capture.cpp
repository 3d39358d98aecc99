#include "timing/support/mixer_output_capture.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "audio/stage_music_player.h"
#include "audio/vexa_audio_engine.h"
#include "timing/support/disk_mixer.h"

namespace vexatune::testing {

namespace {

// Written into every sample of the first buffer the post-mix effect sees, so that buffer can be
// found in the disk file: before it the device wrote silence, and music cannot start before it.
constexpr std::int16_t kMarker = 0x2345;

// Filled on the audio thread, inside the mixer's callback; read by the test under the mutex.
struct PostMixWatch {
    std::mutex mutex;
    std::condition_variable changed;
    long long framesSeen = 0;
    int bufferFrames = 0;
    bool armed = false;             // the stage's play() is about to be called
    bool lastPlaying = false;       // music was playing in the previous buffer
    double lastPosition = -1;       // its position after the previous buffer
    std::vector<long long> starts;  // since armed: the first frame of each buffer that began a song
    bool musicEnded = false;
};

void watchPostMix(int, void* stream, int len, void* udata) {
    auto* watch = static_cast<PostMixWatch*>(udata);
    const int frames = len / 4;  // 16-bit stereo, checked when the mixer opened
    // The callback holds the mixer's lock while it mixes music, channels and this effect, so
    // Mix_PlayMusic cannot fall between the music's turn and this one: "playing" here means the
    // song was mixed into this very buffer, from its first sample.
    // A restart of music already playing shows as its position going back.
    const bool playing = Mix_PlayingMusic() != 0;
    const double position = playing ? Mix_GetMusicPosition(nullptr) : -1;
    std::lock_guard<std::mutex> lock(watch->mutex);
    if (watch->framesSeen == 0) {
        watch->bufferFrames = frames;
        auto* samples = static_cast<std::int16_t*>(stream);
        for (int i = 0; i < frames * 2; ++i) samples[i] = kMarker;
    }
    if (watch->armed && playing && (!watch->lastPlaying || position < watch->lastPosition))
        watch->starts.push_back(watch->framesSeen);
    if (!playing && !watch->starts.empty()) watch->musicEnded = true;
    watch->lastPlaying = playing;
    watch->lastPosition = position;
    watch->framesSeen += frames;
    watch->changed.notify_all();
}

}  // namespace

MixerOutput captureMixerOutput(const std::string& songPath, const std::string& workDir, bool afterPreview) {
    MixerOutput result;
    const std::string outputPath = workDir + "/mixer-output.raw";
    // 1 ms between buffers of 11.6 ms: ten times real time, yet slow enough that a looping
    // preview cannot reach its end (and restart mid-buffer) before the stage's play is called.
    DiskMixer mixer(outputPath, 1);
    if (!mixer.error().empty()) {
        result.error = mixer.error();
        return result;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16LSB || channels != 2) {
        result.error = "expected 16-bit little-endian stereo output, got format " + std::to_string(format) + ", " +
                       std::to_string(channels) + " channels";
        return result;
    }
    result.rateHz = rate;

    PostMixWatch watch;
    Mix_RegisterEffect(MIX_CHANNEL_POST, watchPostMix, nullptr, &watch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        // The marked buffer must be out before the song starts.
        watch.changed.wait_until(lock, deadline, [&] { return watch.framesSeen > 0; });
    }
    if (afterPreview) {
        VexaAudioEngine::getInstance()->playBackgroundMusic(songPath, true);
        std::unique_lock<std::mutex> lock(watch.mutex);
        // A quarter of a second into the preview, well before it loops.
        const long long until = watch.framesSeen + rate / 4;
        watch.changed.wait_until(lock, deadline, [&] { return watch.framesSeen >= until; });
    }
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.armed = true;
    }
    StageMusicPlayer::sharedInstance()->play(songPath);
    long long musicStart = -1;
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        // The stage's song starts in the first buffer mixed after play(), so at or before the
        // frames counted now; a start before that can only be a loop of the preview.
        const long long playedBy = watch.framesSeen;
        ended = watch.changed.wait_until(lock, deadline, [&] { return watch.musicEnded; });
        for (long long start : watch.starts)
            if (start <= playedBy) musicStart = start;
    }
    // Closing the mixer closes the disk driver's file.
    mixer.close();
    if (!ended) {
        result.error = "the song did not end within a minute of output";
        return result;
    }

    std::ifstream in(outputPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t frameCount = bytes.size() / 4;
    auto sampleAt = [&](size_t frame, int channel) {
        std::int16_t v;
        std::memcpy(&v, bytes.data() + frame * 4 + size_t(channel) * 2, 2);
        return v;
    };
    size_t marker = 0;
    while (marker < frameCount && !(sampleAt(marker, 0) == kMarker && sampleAt(marker, 1) == kMarker)) ++marker;
    const size_t start = marker + static_cast<size_t>(musicStart);
    if (musicStart < 0 || marker == frameCount || start >= frameCount) {
        result.error = "the marked buffer or the song is missing from the disk driver's file";
        return result;
    }
    result.bufferFrames = watch.bufferFrames;
    result.mono.reserve(frameCount - start);
    for (size_t f = start; f < frameCount; ++f)
        result.mono.push_back((float(sampleAt(f, 0)) + float(sampleAt(f, 1))) * 0.5f);
    return result;
}

}  // namespace vexatune::testing
