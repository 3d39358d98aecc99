// The desktop host's cheaper paths: a PCM song read once for a sink that takes its length at the
// end, and a file refused from its start alone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/audio_probe_ahead.h"
#include "platform/desktop_host.h"
#include "platform/support/audio_files.h"
#include "platform/support/recording_entry_points.h"
#include "support/temp_dir.h"

namespace vexatune {
namespace {

using testing::AudioFormat;

// Takes the length at the end, and keeps it as a call of its own.
class LateLengthSink final : public testing::RecordingEntryPoints {
public:
    bool takesLengthAtEnd() const override { return true; }
    void onDecodeLength(float durationSec) override { calls.push_back({"length", {}, 0, 0, durationSec, {}}); }
};

std::string pcmOf(const testing::RecordingEntryPoints& sink) {
    std::string all;
    for (const auto* call : sink.dataCalls()) all += call->bytes;
    return all;
}

// Every call in order with what it carried: two decodes that agree on this sent the same stream.
std::string transcript(const testing::RecordingEntryPoints& sink) {
    std::string all;
    for (const auto& call : sink.calls)
        all += call.name + " " + std::to_string(call.channels) + " " + std::to_string(call.rateHz) + " " +
               std::to_string(call.durationSec) + " " + call.bytes + "\n";
    return all;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    std::mt19937 rng(seed);
    for (char& b : bytes) b = static_cast<char>(rng());
    return bytes;
}

TEST(DesktopHostOnePass, StreamsWhatTwoPassesStreamAndGivesTheLengthThatReallyDecoded) {
    vexa::TempDir dir;
    struct Case {
        const char* name;
        AudioFormat format;
        int rateHz, channels;
        bool cut;  // the second half missing: the header claims twice what decodes
        int quieter = 1;  // the samples divided by this: a Vorbis song is scaled by its own peak
    };
    const Case cases[] = {{"whole.wav", AudioFormat::Wav, 22050, 1, false},
                          {"whole.flac", AudioFormat::Flac, 48000, 2, false},
                          {"cut.flac", AudioFormat::Flac, 44100, 2, true},
                          {"cut.ogg", AudioFormat::Ogg, 44100, 2, true},
                          {"quiet.ogg", AudioFormat::Ogg, 22050, 1, false, 20},
                          {"quiet-cut.ogg", AudioFormat::Ogg, 48000, 2, true, 7},
                          {"silent.ogg", AudioFormat::Ogg, 44100, 2, false, 40000}};
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        std::vector<int16_t> samples = testing::makeToneBursts(c.rateHz, c.channels, c.rateHz * 6);
        for (int16_t& s : samples) s = static_cast<int16_t>(s / c.quieter);
        ASSERT_TRUE(testing::writeAudioFile(path, c.format, c.rateHz, c.channels, samples));
        if (c.cut) {
            const std::string whole = testing::readBytes(path);
            testing::writeBytes(path, whole.substr(0, whole.size() / 2));
        }
        testing::RecordingEntryPoints twoPass;
        DesktopHost(twoPass).decodeNow(path);
        LateLengthSink onePass;
        DesktopHost(onePass).decodeNow(path);

        ASSERT_EQ(twoPass.shape(), "started pcm* finished") << c.name;
        EXPECT_EQ(onePass.shape(), "started pcm* length finished") << c.name;
        EXPECT_EQ(pcmOf(onePass), pcmOf(twoPass)) << c.name << ": the same pieces, byte for byte";
        ASSERT_EQ(onePass.dataCalls().size(), twoPass.dataCalls().size()) << c.name;
        for (size_t i = 0; i < twoPass.dataCalls().size(); ++i)
            ASSERT_EQ(onePass.dataCalls()[i]->bytes.size(), twoPass.dataCalls()[i]->bytes.size())
                << c.name << " piece " << i << ": the analysis restarts its decimation at every piece";
        EXPECT_EQ(onePass.calls[onePass.calls.size() - 2].durationSec, twoPass.calls.front().durationSec)
            << c.name << ": expected the length the counting pass found, got another";
        if (c.cut) {
            EXPECT_LT(twoPass.calls.front().durationSec, 4.5f) << c.name << ": a cut file is shorter than it claims";
        }
    }
}

TEST(DesktopHostOnePass, AVorbisSongWithoutRoomForItsScratchFileIsReadTheTwoPassWay) {
    vexa::TempDir dir;
    const std::string path = dir.path() + "/song.ogg";
    std::vector<int16_t> samples = testing::makeToneBursts(44100, 2, 44100 * 3);
    for (int16_t& s : samples) s = static_cast<int16_t>(s / 5);
    ASSERT_TRUE(testing::writeAudioFile(path, AudioFormat::Ogg, 44100, 2, samples));
    testing::RecordingEntryPoints twoPass;
    DesktopHost(twoPass).decodeNow(path);
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", (dir.path() + "/missing").c_str(), 1);
    LateLengthSink onePass;
    DesktopHost(onePass).decodeNow(path);
    if (before) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(onePass.shape(), "started pcm* length finished");
    EXPECT_EQ(pcmOf(onePass), pcmOf(twoPass)) << "expected the samples libsndfile's own scaling gives";

    // A scratch file that fails when it is half written (files of this process may not grow past
    // 256 KB for the while): the song is read again, the two-pass way.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{256 * 1024, limit.rlim_max};
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LateLengthSink cut;
    DesktopHost(cut).decodeNow(path);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(cut.shape(), "started pcm* length finished");
    EXPECT_EQ(pcmOf(cut), pcmOf(twoPass)) << "expected the samples libsndfile's own scaling gives";
}

// Reads what the analysis reads of a PCM stream: the first two channels of every frame up to
// 30 kHz, every 2nd up to 50 kHz, else every 4th, the step starting again with every piece.
int analysisStep(int rateHz) { return rateHz > 50000 ? 4 : rateHz > 30000 ? 2 : 1; }

class AnalysisLikeSink final : public testing::RecordingEntryPoints {
public:
    bool takesLengthAtEnd() const override { return true; }
    void onDecodeLength(float durationSec) override { calls.push_back({"length", {}, 0, 0, durationSec, {}}); }
    SamplesRead samplesRead(int channelCount, int sampleRateHz) const override {
        return {std::min(channelCount, 2), analysisStep(sampleRateHz)};
    }
};

// The mono samples the analysis takes from a recorded stream, read the way it reads them.
std::vector<int> analysedSamples(const testing::RecordingEntryPoints& sink) {
    const int channels = sink.calls.front().channels;
    const int step = analysisStep(sink.calls.front().rateHz);
    std::vector<int> out;
    for (const auto* piece : sink.dataCalls()) {
        const auto* s = reinterpret_cast<const int16_t*>(piece->bytes.data());
        const size_t frames = piece->bytes.size() / (2 * channels);
        for (size_t f = 0; f < frames; f += step)
            out.push_back(channels >= 2 ? (s[f * channels] + s[f * channels + 1]) / 2 : s[f * channels]);
    }
    return out;
}

TEST(DesktopHostOnePass, AVorbisSongSpooledAsTheSamplesTheSinkReadsGivesItTheSameSamples) {
    vexa::TempDir dir;
    struct Case {
        int channels, rateHz;
        int sentChannels, sentRateHz;  // the stream the sink is sent
        bool loudUnread = false;  // the channels not read are 8 times louder: they alone set the scale
    };
    const Case cases[] = {
        // Six channels at 32 kHz: libvorbisenc leaks a block of its set-up when it encodes six
        // channels at 44.1 or 48 kHz, which fails the suite under LeakSanitizer.
        {1, 44100, 1, 22050},      {2, 44100, 2, 22050}, {2, 22050, 2, 22050}, {6, 32000, 2, 16000, true},
        {2, 96000, 2, 24000},      {6, 22050, 2, 22050, true},
        {2, 32001, 2, 32001},  // a rate the step does not divide: the song goes whole
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.channels) + "ch_" + std::to_string(c.rateHz);
        const std::string path = dir.path() + "/" + name + ".ogg";
        // Neither a whole number of pieces nor of decimation steps.
        std::vector<int16_t> samples = testing::makeToneBursts(c.rateHz, c.channels, c.rateHz * 2 + 4096 + 3);
        for (size_t i = 0; i < samples.size(); ++i)
            if (i % c.channels < 2) samples[i] = static_cast<int16_t>(samples[i] / (c.loudUnread ? 8 : 3));
        ASSERT_TRUE(testing::writeAudioFile(path, AudioFormat::Ogg, c.rateHz, c.channels, samples)) << name;
        LateLengthSink whole;
        DesktopHost(whole).decodeNow(path);
        AnalysisLikeSink subset;
        DesktopHost(subset).decodeNow(path);

        ASSERT_EQ(subset.shape(), "started pcm* length finished") << name;
        const auto& started = subset.calls.front();
        EXPECT_EQ(started.channels, c.sentChannels) << name;
        EXPECT_EQ(started.rateHz, c.sentRateHz) << name;
        const std::vector<int> expected = analysedSamples(whole);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(analysedSamples(subset), expected) << name << ": expected the samples of the whole stream";
        EXPECT_EQ(started.durationSec, whole.calls.front().durationSec) << name << ": the song's claimed length";
        EXPECT_EQ(subset.calls[subset.calls.size() - 2].durationSec, whole.calls[whole.calls.size() - 2].durationSec)
            << name << ": the song's true length";
        EXPECT_EQ(subset.dataCalls().size(), whole.dataCalls().size()) << name << ": a piece for each piece";
        EXPECT_NEAR(pcmOf(subset).size() / (2.0 * started.channels * started.rateHz),
                    pcmOf(whole).size() / (2.0 * c.channels * c.rateHz), 4.0 / c.rateHz)
            << name << ": the stream stands for as many seconds, so the progress is the same";
    }
}

TEST(DesktopHostOnePass, ASongMustStartWithinAMegabyteOfItsTag) {
    vexa::TempDir dir;
    const std::string mp3 = testing::readBytes(testing::fixturePath("tone_44k_stereo.mp3"));
    struct Case {
        const char* name;
        std::string bytes;
        bool audio;
    };
    const Case cases[] = {
        {"plain.mp3", mp3, true},
        {"junk-first.mp3", randomBytes(100'000, 1) + mp3, true},
        {"much-junk-first.mp3", randomBytes(1'200'000, 2) + mp3, false},
        {"all-junk.mp3", randomBytes(3'000'000, 3), false},
        {"text.wav", std::string(5000, 'x'), false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        testing::writeBytes(path, c.bytes);
        EXPECT_EQ(fileStartHoldsAudio(path), c.audio) << c.name;
        EXPECT_EQ(probeAudioFile(path).kind != AudioProbe::Kind::None, c.audio) << c.name;
    }
    const std::string wav = dir.path() + "/tone.wav";
    ASSERT_TRUE(testing::writeAudioFile(wav, AudioFormat::Wav, 22050, 1, testing::makeToneBursts(22050, 1, 22050)));
    EXPECT_TRUE(fileStartHoldsAudio(wav));
}

TEST(DesktopHostOnePass, AProbeMadeAheadStreamsWhatTheDecodeFindsItself) {
    vexa::TempDir dir;
    const std::string mp3 = testing::readBytes(testing::fixturePath("tone_22k_mono.mp3"));
    const std::string wav = dir.path() + "/tone.wav";
    ASSERT_TRUE(testing::writeAudioFile(wav, AudioFormat::Wav, 22050, 1, testing::makeToneBursts(22050, 1, 22050 * 2)));
    struct Case {
        const char* name;
        std::string bytes;  // empty: the WAV made above
        const char* shape;
    };
    const Case cases[] = {
        {"plain.mp3", mp3, "started mp3* finished"},
        {"junk-first.mp3", randomBytes(50'000, 4) + mp3, "started mp3* finished"},
        {"tone.wav", "", "started pcm* length finished"},
        {"text.mp3", std::string(5000, 'x'), "error"},
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes.empty() ? wav : dir.path() + "/" + c.name;
        if (!c.bytes.empty()) testing::writeBytes(path, c.bytes);
        LateLengthSink itself;
        DesktopHost(itself).decodeNow(path);
        ASSERT_EQ(itself.shape(), c.shape) << c.name;

        // The stream of `path` decoded with a probe of `probed` made ahead.
        auto withProbeOf = [&](const std::string& probed) {
            AudioProbeAhead ahead(probed);
            LateLengthSink sink;
            DesktopHost host(sink);
            host.useProbeAhead(&ahead);
            host.decodeNow(path);
            return transcript(sink);
        };
        EXPECT_EQ(withProbeOf(path), transcript(itself)) << c.name << ": expected the stream the decode makes alone";
        // A probe of another file is not taken for this one.
        EXPECT_EQ(withProbeOf(wav), transcript(itself)) << c.name << " with a probe of tone.wav ahead";
    }
}

}  // namespace
}  // namespace vexatune
