#include "platform/files.h"
#include "support/ordinaryuser.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class ReplaceFile : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(ReplaceFile, WritesANewFileWithTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    const int result = platform::replaceFileAtomically(dir / "new.txt", "one\r\n");
    ::umask(mask);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(readFile(dir / "new.txt"), "one\r\n");
    EXPECT_EQ(modeOf(dir / "new.txt") & 07777, 0644u);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("new.txt"));
}

TEST_F(ReplaceFile, ReplacesTheContentAndKeepsTheMode) {
    writeFile(dir / "f", "old contents that are longer");
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0640), 0);
    ASSERT_EQ(platform::replaceFileAtomically(dir / "f", "new"), 0);
    EXPECT_EQ(readFile(dir / "f"), "new");
    EXPECT_EQ(modeOf(dir / "f") & 07777, 0640u);
    ASSERT_EQ(platform::replaceFileAtomically(dir / "f", ""), 0);
    EXPECT_EQ(readFile(dir / "f"), "");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("f"));
}

TEST_F(ReplaceFile, ThroughALinkUpdatesTheTargetAndKeepsTheLink) {
    fs::create_directory(dir / "real");
    writeFile(dir / "real/f", "old");
    fs::create_symlink("real/f", dir / "link");
    ASSERT_EQ(platform::replaceFileAtomically(dir / "link", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(dir / "real/f"), "new");
    EXPECT_THAT(entriesOf(dir / "real"), ElementsAre("f"));
}

TEST_F(ReplaceFile, NameNearTheLengthLimitStillSaves) {
    const std::string name(250, 'n');
    ASSERT_EQ(platform::replaceFileAtomically(dir / name, "x"), 0);
    ASSERT_EQ(platform::replaceFileAtomically(dir / name, "y"), 0);
    EXPECT_EQ(readFile(dir / name), "y");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre(name));
}

struct Refusal {
    const char* name;
    int error;
    void (*prepare)(const TempDir&);
    std::string target;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class ReplaceRefused : public ::testing::TestWithParam<Refusal> {
  protected:
    TempDir dir;
};

// Whatever stood there before stays as it was, and no temporary file is left behind.
TEST_P(ReplaceRefused, LeavesEverythingAsItWas) {
    const Refusal& r = GetParam();
    r.prepare(dir);
    const auto before = entriesOf(dir.path());
    const mode_t modeBefore = modeOf(dir / r.target);
    const std::string contentsBefore =
        fs::is_regular_file(dir / r.target) ? readFile(dir / r.target) : "";
    EXPECT_EQ(platform::replaceFileAtomically(dir / r.target, "new"), r.error);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAreArray(before));
    EXPECT_EQ(modeOf(dir / r.target), modeBefore);
    if (fs::is_regular_file(dir / r.target)) {
        EXPECT_EQ(readFile(dir / r.target), contentsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRefused,
    ::testing::Values(
        // Read-only means no owner write permission, for root as well.
        Refusal{"ReadOnlyFile", EACCES,
                [](const TempDir& d) {
                    writeFile(d / "f", "keep");
                    ::chmod((d / "f").c_str(), 0444);
                },
                "f"},
        Refusal{"Folder", EISDIR, [](const TempDir& d) { fs::create_directory(d / "f"); }, "f"},
        Refusal{"Pipe", EINVAL, [](const TempDir& d) { ::mkfifo((d / "f").c_str(), 0644); }, "f"},
        Refusal{"FolderPartIsAFile", ENOTDIR,
                [](const TempDir& d) { writeFile(d / "plain", "keep"); }, "plain/f"},
        Refusal{"MissingFolder", ENOENT, [](const TempDir&) {}, "none/f"},
        Refusal{"DanglingLink", ENOENT,
                [](const TempDir& d) { fs::create_symlink(d / "nowhere", d / "f"); }, "f"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ReplaceFile, EmptyNameOrFolderNameIsInvalid) {
    EXPECT_EQ(platform::replaceFileAtomically("", "x"), EINVAL);
    EXPECT_EQ(platform::replaceFileAtomically(dir.path() + "/", "x"), EINVAL);
}

TEST_F(ReplaceFile, ReadOnlyFolderKeepsTheOldFileForAnOrdinaryUser) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir / "locked");
    writeFile(dir / "locked/f", "old");
    ASSERT_EQ(::chmod((dir / "locked/f").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const std::string target = dir / "locked/f";
    EXPECT_EQ(runAsOrdinaryUser(
                  [&] { return platform::replaceFileAtomically(target, "new") == EACCES ? 0 : 1; }),
              0);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_THAT(entriesOf(dir / "locked"), ElementsAre("f"));
}

TEST_F(ReplaceFile, SomeoneElsesFileIsNotReplacedThroughAWritableFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a file owned by another user";
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0); // writable by all, not sticky
    writeFile(dir / "f", "root's");
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0644), 0);
    const std::string target = dir / "f";
    EXPECT_EQ(runAsOrdinaryUser(
                  [&] { return platform::replaceFileAtomically(target, "new") == EACCES ? 0 : 1; }),
              0);
    EXPECT_EQ(readFile(target), "root's");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("f"));
}

} // namespace
