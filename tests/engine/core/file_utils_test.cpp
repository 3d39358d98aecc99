#include "engine/core/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace vexa {
namespace {

TEST(FileUtils, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    TempDir dir;
    FileUtils fu;
    const std::string path = dir.path() + "/sub/chart.json";
    ASSERT_TRUE(fu.writeStringToFile("first version, longer", path));
    ASSERT_TRUE(fu.writeStringToFile("second", path));
    EXPECT_EQ(fu.getStringFromFile(path), "second");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path() + "/sub")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(FileUtils, FailedWriteReportsFalseAndLeavesNoTemporary) {
    TempDir dir;
    FileUtils fu;
    const std::string target = dir.path() + "/occupied";
    std::filesystem::create_directories(target + "/inside");  // a rename cannot replace a non-empty directory
    EXPECT_FALSE(fu.writeStringToFile("text", target));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "only the directory that was in the way";
    EXPECT_FALSE(fu.writeStringToFile("text", "")) << "an empty path is an error, not a write to the cwd";
}

TEST(FileUtils, SearchPathsResolveInOrderAndMissingFilesReadEmpty) {
    TempDir a, b;
    FileUtils fu;
    std::ofstream(b.path() + "/config.json") << "from b";
    std::ofstream(a.path() + "/only-a.txt") << "from a";
    fu.setSearchPaths({a.path(), b.path()});
    EXPECT_EQ(fu.getStringFromFile("config.json"), "from b");
    std::ofstream(a.path() + "/config.json") << "from a";
    EXPECT_EQ(fu.getStringFromFile("config.json"), "from a") << "earlier search paths win";
    EXPECT_EQ(fu.getStringFromFile("missing.json"), "");
    EXPECT_FALSE(fu.isFileExist("missing.json"));
    EXPECT_TRUE(fu.isFileExist(a.path() + "/only-a.txt")) << "absolute paths bypass the search";
}

TEST(FileUtils, WritablePathEndsInSlashAndIsCreated) {
    TempDir dir;
    FileUtils fu;
    fu.setWritablePath(dir.path() + "/data");
    EXPECT_EQ(fu.getWritablePath(), dir.path() + "/data/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/data"));
}

}  // namespace
}  // namespace vexa
