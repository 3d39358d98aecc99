// The stream a song's decoder writes to the analyses of its difficulties.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio_stream.h"

namespace vexatune {
namespace {

std::vector<std::string> readAll(int fd) {
    AudioStreamReader reader(fd);
    AudioStreamHeader header{};
    const unsigned char* payload = nullptr;
    std::vector<std::string> messages;
    while (reader.next(header, payload))
        messages.push_back(std::to_string(static_cast<int>(header.kind)) + ":" +
                           std::string(reinterpret_cast<const char*>(payload), header.bytes));
    return messages;
}

TEST(AudioStream, EveryReaderGetsEveryMessageWholeAndAReaderThatGoesHoldsUpNobody) {
    // As in the decoder: a reader gone shows as a failed write, not as a signal.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int kept[2], gone[2];
    ASSERT_EQ(::pipe(kept), 0);
    ASSERT_EQ(::pipe(gone), 0);
    ::close(gone[0]);  // this analysis has crashed before reading anything
    std::vector<std::string> received;
    std::thread reader([&] { received = readAll(kept[0]); });
    std::vector<std::string> sent;
    {
        AudioStreamWriter writer({kept[1], gone[1]}, {});
        // Pieces of every size, many more bytes than a pipe holds.
        for (int i = 0; i < 3000; ++i) {
            const std::string piece(static_cast<size_t>(i % 700) * 7, static_cast<char>('a' + i % 26));
            writer.put(AudioStreamKind::Audio, piece.data(), piece.size());
            sent.push_back(std::to_string(static_cast<int>(AudioStreamKind::Audio)) + ":" + piece);
        }
        writer.put(AudioStreamKind::Finished, nullptr, 0);
        sent.push_back(std::to_string(static_cast<int>(AudioStreamKind::Finished)) + ":");
        EXPECT_TRUE(writer.anyReaderLeft());
    }  // the writer closes its ends
    reader.join();
    ::close(kept[0]);
    std::signal(SIGPIPE, previous);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_EQ(received, sent);
}

TEST(AudioStream, AStreamCutInTheMiddleOfAMessageEndsBeforeIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const AudioStreamHeader whole{AudioStreamKind::Audio, 4};
    const AudioStreamHeader cut{AudioStreamKind::Audio, 1000};
    std::string bytes(reinterpret_cast<const char*>(&whole), sizeof whole);
    bytes += "abcd";
    bytes += std::string(reinterpret_cast<const char*>(&cut), sizeof cut);
    bytes += "only part of it";
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    const std::vector<std::string> messages = readAll(fds[0]);
    ::close(fds[0]);
    EXPECT_EQ(messages, std::vector<std::string>{std::to_string(static_cast<int>(AudioStreamKind::Audio)) + ":abcd"});
}

}  // namespace
}  // namespace vexatune
