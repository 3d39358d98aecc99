#include "platform/mp3_frame_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_host.h"
#include "platform/support/audio_files.h"
#include "platform/support/recording_entry_points.h"

namespace vexatune {
namespace {

using testing::fixturePath;
using testing::RecordingEntryPoints;

struct FrameCase {
    const char* file;
    int channels;
    int samplesPerChannel;  // 1152 for MPEG-1, 576 for MPEG-2
};

class Mp3FrameDecoderTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Mp3FrameDecoderTest, EveryFrameTheHostSendsDecodesToOneFrameOfSamples) {
    RecordingEntryPoints sink;
    DesktopHost(sink).decodeNow(fixturePath(GetParam().file));
    ASSERT_EQ(sink.shape(), "started mp3* finished");

    auto decoder = Mp3FrameDecoder::create();
    ASSERT_TRUE(decoder);
    std::vector<int16_t> out(Mp3FrameDecoder::kOutputCapacitySamples);
    double energy = 0;
    const auto frames = sink.dataCalls();
    for (size_t i = 0; i < frames.size(); ++i) {
        const int n = decoder->decodeFrame(frames[i]->bytes.data(), int(frames[i]->bytes.size()), out.data(),
                                           int(out.size()));
        ASSERT_EQ(n, GetParam().samplesPerChannel * GetParam().channels) << "frame " << i;
        for (int j = 0; j < n; ++j) energy += double(out[j]) * out[j];
    }
    EXPECT_GT(energy / (frames.size() * GetParam().samplesPerChannel), 1e5) << "the tone should be audible";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3FrameDecoderTest,
                         ::testing::Values(FrameCase{"tone_44k_stereo.mp3", 2, 1152},
                                           FrameCase{"tone_48k_stereo.mp3", 2, 1152},
                                           FrameCase{"tone_22k_mono.mp3", 1, 576}));

TEST(Mp3FrameDecoder, RejectsGarbageAndRecoversAfterReset) {
    auto decoder = Mp3FrameDecoder::create();
    ASSERT_TRUE(decoder);
    std::vector<int16_t> out(Mp3FrameDecoder::kOutputCapacitySamples);
    const std::string garbage(417, 'x');
    EXPECT_EQ(decoder->decodeFrame(garbage.data(), int(garbage.size()), out.data(), int(out.size())), -1);
    EXPECT_EQ(decoder->decodeFrame(nullptr, 10, out.data(), int(out.size())), -1);

    RecordingEntryPoints sink;
    DesktopHost(sink).decodeNow(fixturePath("tone_44k_stereo.mp3"));
    const auto frames = sink.dataCalls();
    ASSERT_GE(frames.size(), 2u);
    ASSERT_TRUE(decoder->reset());
    EXPECT_EQ(decoder->decodeFrame(frames[0]->bytes.data(), int(frames[0]->bytes.size()), out.data(),
                                   int(out.size())),
              2304)
        << "a reset decoder decodes the first frame of a new stream";
}

}  // namespace
}  // namespace vexatune
