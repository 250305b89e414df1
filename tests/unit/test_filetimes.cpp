// When a file or folder was last modified, as the platform layer reads it: the time set on it to
// the second, through a link to it, and none for an entry that is not there.
#include "platform/files.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

// Sets when the entry was last modified, in whole seconds since 1970.
void setModified(const std::string& path, std::int64_t seconds) {
    const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(time));
}

TEST(ModificationTime, IsTheTimeSetOnAFile) {
    TempDir dir;
    writeFile(dir / "a.txt", "a");
    setModified(dir / "a.txt", 1'000'000'000);
    EXPECT_EQ(platform::modificationTime(dir / "a.txt"), 1'000'000'000'000'000'000);
}

TEST(ModificationTime, IsNoneForAMissingEntry) {
    TempDir dir;
    EXPECT_EQ(platform::modificationTime(dir / "missing"), std::nullopt);
    EXPECT_EQ(platform::modificationTime(""), std::nullopt);
}

// Making a link on Windows needs a right an ordinary user lacks, and the C++ runtime there
// cannot set a folder's time.
#ifndef _WIN32
TEST(ModificationTime, IsTheTimeSetOnAFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    setModified(dir / "folder", 1'234'567'890);
    EXPECT_EQ(platform::modificationTime(dir / "folder"), 1'234'567'890'000'000'000);
}

TEST(ModificationTime, FollowsALinkToWhatItNames) {
    TempDir dir;
    writeFile(dir / "target", "t");
    setModified(dir / "target", 1'000'000'000);
    std::filesystem::create_symlink(dir / "target", dir / "link");
    EXPECT_EQ(platform::modificationTime(dir / "link"), 1'000'000'000'000'000'000);
}
#endif

} // namespace
