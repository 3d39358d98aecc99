// The engine's log: every line in the log file with its level, stderr only for warnings and errors
// unless verbose, and a file that never grows past its bound (moved aside as "<name>.1").
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// What the log wrote on stderr (fd 2) while `write` ran.
template <class Write>
std::string stderrOf(const TempDir& dir, Write write) {
    const std::string path = dir.path() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* capture = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(capture), 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    return readText(path);
}

class Log : public ::testing::Test {
protected:
    void TearDown() override {
        setLogFile("");
        setLogVerbose(false);
    }
    static void writeOneOfEach() {
        log("chart text %d", 1);
        logWarning("a warning %s", "here");
        logError("an error");
    }
    TempDir dir;
};

TEST_F(Log, StderrShowsWarningsAndErrorsUnlessVerboseAndTheFileHoldsEveryLineWithItsLevel) {
    const std::string file = dir.path() + "/" + LogFile::kFileName;
    ASSERT_TRUE(setLogFile(file));
    const std::string quiet = stderrOf(dir, writeOneOfEach);
    EXPECT_EQ(quiet, "warning: a warning here\nerror: an error\n") << "expected no info line on stderr";

    setLogVerbose(true);
    const std::string verbose = stderrOf(dir, writeOneOfEach);
    EXPECT_EQ(verbose, "chart text 1\nwarning: a warning here\nerror: an error\n");

    const std::string text = readText(file);
    for (const char* line : {" info chart text 1\n", " warning a warning here\n", " error an error\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "expected \"" << line << "\" in the log file, got\n" << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "both rounds, whether verbose or not";
}

TEST_F(Log, ASinkTakesEveryLineAndNothingReachesStderrOrTheFile) {
    const std::string file = dir.path() + "/" + LogFile::kFileName;
    ASSERT_TRUE(setLogFile(file));
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string err = stderrOf(dir, writeOneOfEach);
    setLogSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"chart text 1", "a warning here", "an error"}));
    EXPECT_EQ(err, "");
    EXPECT_EQ(readText(file), "");
}

TEST_F(Log, AFullFileIsMovedAsideAndTheTwoStayWithinTheirBound) {
    const std::string path = dir.path() + "/log.txt";
    constexpr std::uintmax_t kBound = 400;
    {
        LogFile file(path, kBound);
        ASSERT_TRUE(file.isOpen());
        for (int i = 0; i < 100; ++i) {
            file.write("info", "line " + std::to_string(i));
            ASSERT_LE(std::filesystem::file_size(path), kBound) << "after line " << i;
        }
    }
    const std::string current = readText(path), older = readText(path + ".1");
    EXPECT_NE(current.find("line 99\n"), std::string::npos) << "the newest line is in the file: " << current;
    EXPECT_NE(older.find("line "), std::string::npos) << "the lines before are in log.txt.1: " << older;
    EXPECT_EQ(older.find("line 99\n"), std::string::npos);
    EXPECT_LE(older.size(), kBound);
    EXPECT_FALSE(std::filesystem::exists(path + ".2")) << "one older file only";

    {
        LogFile file(path, kBound);  // a new start appends, and a line longer than the bound is cut
        file.write("info", std::string(5000, 'x'));
    }
    EXPECT_LE(std::filesystem::file_size(path), kBound);
    EXPECT_NE(readText(path).find("[line cut]\n"), std::string::npos);
}

TEST_F(Log, AFileThatCannotBeOpenedLeavesTheLogGoingToStderr) {
    EXPECT_FALSE(setLogFile(dir.path() + "/no-such-folder/log.txt"));
    EXPECT_EQ(stderrOf(dir, [] { logWarning("still seen"); }), "warning: still seen\n");
}

}  // namespace
}  // namespace vexa
