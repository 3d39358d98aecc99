// What the mixer reports of the music the device has played, the position the play clock follows:
// the frames of the last music played that went to the device, held while paused, and nothing for
// music that is not playing.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/simple_audio_engine.h"
#include "platform/support/audio_files.h"
#include "support/fresh_game_state.h"
#include "timing/support/disk_mixer.h"

namespace vexatune {
namespace {

using namespace std::chrono_literals;

class MixerMusicPosition : public FreshGameState {
protected:
    std::string writeSong(const std::string& name, double seconds) {
        const std::string path = writablePath() + name;
        const int frames = static_cast<int>(44100 * seconds);
        EXPECT_TRUE(testing::writeAudioFile(path, testing::AudioFormat::Wav, 44100, 2,
                                            testing::makeToneBursts(44100, 2, frames)));
        return path;
    }
    static std::optional<double> position() { return vexa::SimpleAudioEngine::getInstance()->musicPositionSec(); }
    /// The position once the music's first buffer has gone to the device.
    static std::optional<double> firstPosition() {
        for (int i = 0; i < 200 && !position(); ++i) std::this_thread::sleep_for(5ms);
        return position();
    }
};

TEST_F(MixerMusicPosition, CountsTheFramesOfTheLastMusicPlayedAndHoldsWhilePaused) {
    testing::DiskMixer mixer("/dev/null", std::nullopt);
    ASSERT_EQ(mixer.error(), "");
    vexa::SimpleAudioEngine* audio = vexa::SimpleAudioEngine::getInstance();
    const std::string song = writeSong("song.wav", 3.0);
    const double bufferSec = 512.0 / mixer.rateHz();
    EXPECT_FALSE(position()) << "no music played yet";

    audio->playBackgroundMusic(song, false);
    const std::optional<double> first = firstPosition();
    ASSERT_TRUE(first) << "no position a second after the music started";
    EXPECT_LT(*first, 2 * bufferSec) << "the music counts from its start";
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    const double wallSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    // The driver's own pace is 4 to 5 % faster than the wall clock; a buffer either way is the
    // resolution of a reading taken between two of them.
    const double played = *position() - *first;
    EXPECT_GT(played, wallSec * 0.98 - bufferSec) << "over " << wallSec << " s of wall clock";
    EXPECT_LT(played, wallSec * 1.10 + bufferSec) << "over " << wallSec << " s of wall clock";

    audio->pauseBackgroundMusic();
    std::this_thread::sleep_for(50ms);
    const std::optional<double> paused = position();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(paused);
    EXPECT_EQ(position(), paused) << "paused music does not move on";
    audio->resumeBackgroundMusic();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(*position(), *paused + 0.05) << "resumed music moves on from where it stood";

    audio->playBackgroundMusic(song, false);
    ASSERT_TRUE(firstPosition());
    EXPECT_LT(*position(), 0.1) << "the same song played again counts from its start";

    audio->playBackgroundMusic(writablePath() + "missing.wav", false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the old music plays on";
    EXPECT_FALSE(position()) << "a play that did not start has no position, whatever plays on";

    audio->playBackgroundMusic(song, false);
    ASSERT_TRUE(firstPosition());
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(position()) << "stopped music has no position";
}

TEST_F(MixerMusicPosition, MusicThatHasEndedHasNoPosition) {
    testing::DiskMixer mixer("/dev/null", 1);
    ASSERT_EQ(mixer.error(), "");
    vexa::SimpleAudioEngine* audio = vexa::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic(writeSong("short.wav", 0.3), false);
    ASSERT_TRUE(firstPosition());
    for (int i = 0; i < 400 && audio->isBackgroundMusicPlaying(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(audio->isBackgroundMusicPlaying()) << "the song did not end within two seconds";
    EXPECT_FALSE(position());
}

}  // namespace
}  // namespace vexatune
