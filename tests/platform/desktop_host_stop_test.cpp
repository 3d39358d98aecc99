// The desktop host when a decode is stopped, when the file changes under it, and with MP3 files
// whose start or length is unusual: what reaches the entry points, and what the log says.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "platform/desktop_host.h"
#include "platform/support/audio_files.h"
#include "platform/support/recording_entry_points.h"
#include "support/temp_dir.h"

namespace vexatune {
namespace {

using testing::AudioFormat;
using testing::fixturePath;
using testing::RecordingEntryPoints;

// Records like RecordingEntryPoints and runs `onData(n)` after the n-th data call (from 1) and
// `onStart` after the stream start, on the decoding thread.
class ScriptedEntryPoints final : public RecordingEntryPoints {
public:
    std::function<void()> onStart;
    std::function<void(int)> onData;
    void onDecodeStarted(int channels, int rate, float duration) override {
        RecordingEntryPoints::onDecodeStarted(channels, rate, duration);
        if (onStart) onStart();
    }
    void processAudioData(const void* data, int bytes) override {
        RecordingEntryPoints::processAudioData(data, bytes);
        if (onData) onData(static_cast<int>(dataCalls().size()));
    }
    void processEncodedMP3Data(const void* data, int bytes) override {
        RecordingEntryPoints::processEncodedMP3Data(data, bytes);
        if (onData) onData(static_cast<int>(dataCalls().size()));
    }
};

class DesktopHostStop : public ::testing::Test {
protected:
    DesktopHostStop() {
        vexa::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    ~DesktopHostStop() override { vexa::setLogSink({}); }

    std::string longWav() {
        const std::string path = dir_.path() + "/long.wav";
        testing::writeAudioFile(path, AudioFormat::Wav, 44100, 2, testing::makeToneBursts(44100, 2, 44100 * 20));
        return path;
    }
    bool logged(const std::string& text) const {
        for (const auto& line : log_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    vexa::TempDir dir_;
    std::vector<std::string> log_;
};

TEST_F(DesktopHostStop, AStoppedDecodeEndsAtItsNextPieceWithoutAnEndCall) {
    enum class How { CancelFromMain, DestroyHost, CancelFromEntryPoint };
    struct Case {
        const char* name;
        bool mp3;
        How how;
    };
    const Case cases[] = {{"pcm, cancelled", false, How::CancelFromMain},
                          {"mp3, cancelled", true, How::CancelFromMain},
                          {"pcm, host destroyed (quitting)", false, How::DestroyHost},
                          {"mp3, from the decoding thread", true, How::CancelFromEntryPoint}};
    const std::string wav = longWav();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEntryPoints sink;
        auto host = std::make_unique<DesktopHost>(sink);
        DesktopHost* running = host.get();  // the decoding thread never reads the owner
        std::atomic<bool> held{false};
        // The decoding thread waits in its second data call until the stop is asked for, so the
        // stop surely comes in the middle of the song.
        sink.onData = [&](int n) {
            if (n != 2) return;
            if (c.how == How::CancelFromEntryPoint) {
                running->cancelDecode();
                return;
            }
            held = true;
            while (!running->stopRequested()) std::this_thread::yield();
        };
        host->startDecode(c.mp3 ? fixturePath("tone_22k_mono_10s.mp3") : wav);
        if (c.how != How::CancelFromEntryPoint) {
            while (!held) std::this_thread::yield();
        }
        if (c.how == How::DestroyHost) {
            host.reset();
        } else if (c.how == How::CancelFromMain) {
            host->cancelDecode();
        } else {
            host->waitForDecode();
        }
        EXPECT_EQ(sink.dataCalls().size(), 2u) << "nothing is sent after the stop";
        EXPECT_EQ(sink.calls.back().name, c.mp3 ? "mp3" : "pcm") << "no end call: " << sink.shape();
    }
}

TEST_F(DesktopHostStop, TheNextDecodeAfterAStopRunsToItsEnd) {
    ScriptedEntryPoints sink;
    DesktopHost host(sink);
    sink.onData = [&](int n) {
        if (n == 1) host.cancelDecode();
    };
    host.startDecode(longWav());
    host.waitForDecode();
    sink.onData = nullptr;
    sink.calls.clear();
    host.startDecode(fixturePath("tone_44k_stereo.mp3"));
    host.waitForDecode();
    EXPECT_EQ(sink.shape(), "started mp3* finished");
}

TEST_F(DesktopHostStop, AFileThatChangesUnderTheDecodeEndsInAnErrorOrSaysHowMuchTheChartCovers) {
    struct Case {
        const char* name;
        bool mp3;
        bool removeAtStart;  // else cut to a quarter after the second piece
        const char* shape;
    };
    const Case cases[] = {{"wav removed", false, true, "started error"},
                          {"mp3 removed", true, true, "started error"},
                          {"wav cut short", false, false, "started pcm* finished"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        std::string path = dir_.path() + "/song.mp3";
        if (c.mp3) {
            testing::writeBytes(path, testing::readBytes(fixturePath("tone_22k_mono_10s.mp3")));
        } else {
            path = longWav();
        }
        ScriptedEntryPoints sink;
        if (c.removeAtStart) {
            sink.onStart = [&] { std::filesystem::remove(path); };
        } else {
            sink.onData = [&](int n) {
                if (n == 2) std::filesystem::resize_file(path, std::filesystem::file_size(path) / 4);
            };
        }
        DesktopHost(sink).decodeNow(path);
        EXPECT_EQ(sink.shape(), c.shape);
        if (c.removeAtStart) {
            EXPECT_TRUE(logged("cannot reopen " + path)) << "expected the file in the log";
        } else {
            EXPECT_TRUE(logged(path + " is damaged: the chart covers 5.0 s of its 20.0 s"))
                << "expected how much the chart covers, got " << (log_.empty() ? "nothing" : log_.back());
        }
    }
}

TEST_F(DesktopHostStop, ShortMp3sAndTagsThatClaimTooMuchStillDecode) {
    // The frames of a one-second song, as the host sends them.
    RecordingEntryPoints whole;
    DesktopHost(whole).decodeNow(fixturePath("tone_22k_mono.mp3"));
    ASSERT_GT(whole.dataCalls().size(), 8u);
    auto firstFrames = [&](std::size_t n) {
        std::string bytes;
        for (std::size_t i = 0; i < n; ++i) bytes += whole.dataCalls()[i]->bytes;
        return bytes;
    };
    // An ID3v2.3 tag header that claims 256 MB, in front of a short real tag and the song.
    const std::string lyingTag = std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + "TIT2" +
                                 std::string("\x00\x00\x00\x05\x00\x00\x00Song", 11);
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t frames;
    };
    const Case cases[] = {
        {"two frames", firstFrames(2), 2},
        {"five frames", firstFrames(5), 5},
        {"five frames and an ID3v1 tag", firstFrames(5) + id3v1, 5},
        {"a tag claiming more than the file", lyingTag + testing::readBytes(fixturePath("tone_22k_mono.mp3")),
         whole.dataCalls().size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.path() + "/short.mp3";
        testing::writeBytes(path, c.bytes);
        RecordingEntryPoints sink;
        DesktopHost(sink).decodeNow(path);
        ASSERT_EQ(sink.shape(), "started mp3* finished");
        EXPECT_EQ(sink.dataCalls().size(), c.frames);
    }
    // Five frames with junk after them are not a whole file of frames: too short to tell from noise.
    testing::writeBytes(dir_.path() + "/junk.mp3", firstFrames(5) + std::string(3000, 'x'));
    RecordingEntryPoints junk;
    DesktopHost(junk).decodeNow(dir_.path() + "/junk.mp3");
    EXPECT_EQ(junk.shape(), "error");
}

}  // namespace
}  // namespace vexatune
