// The spool gives back every sample in order, from its file or, where no file can be made, from
// memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/sample_spool.h"

namespace vexatune {
namespace {

TEST(SampleSpool, GivesBackEverySampleInOrderFromAFileOrFromMemory) {
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    for (const char* dir : {"/tmp", "/nonexistent/vexatune"}) {
        SCOPED_TRACE(dir);
        ::setenv("TMPDIR", dir, 1);
        SampleSpool spool;
        std::vector<std::int16_t> all;
        // Pieces of odd sizes over several blocks.
        for (int piece = 0; piece < 300; ++piece) {
            std::vector<std::int16_t> samples(1000 + 37 * piece);
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(all.size() + i);
            spool.append(samples.data(), samples.size());
            all.insert(all.end(), samples.begin(), samples.end());
        }
        EXPECT_EQ(spool.size(), all.size());
        std::vector<std::int16_t> back;
        EXPECT_TRUE(spool.drain([&](const std::int16_t* s, std::size_t n) {
            back.insert(back.end(), s, s + n);
            return true;
        }));
        EXPECT_TRUE(back == all) << "expected the " << all.size() << " samples in order, got " << back.size();
        EXPECT_EQ(spool.size(), 0u) << "a drained spool is empty";
    }
    if (before) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace vexatune
