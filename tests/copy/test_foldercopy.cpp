#include "copy/copytestsupport.h"
#include "platform/filecopy.h"
#include "platform/files.h"
#include "platform/foldercopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>

using platform::FileCopyResult;
using namespace std::chrono_literals;

namespace {

constexpr int FileCount = 200;

// A source folder of files f000, f001, ... whose contents differ, and an empty target folder.
class FolderCopyRun : public ::testing::Test {
  protected:
    FolderCopyRun() {
        makeFolder(dir / "src");
        makeFolder(dir / "dst");
        for (int i = 0; i < FileCount; ++i) {
            names.push_back(nameOf(i));
            writeFile(dir / "src/" + names.back(), patternBytes(1000 + i, i));
        }
        for (const auto& name : names) {
            pointers.push_back(&name);
        }
    }
    static std::string nameOf(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        return name;
    }
    std::vector<std::string> firstNames(int count) const {
        return {names.begin(), names.begin() + count};
    }

    TempDir dir;
    std::vector<std::string> names;
    std::vector<const std::string*> pointers;
};

} // namespace

// Every result is the one a copy of one file after another gives, whatever was copied ahead: a
// missing source, a read-only target and an existing target (replaced in order, so its other
// hard link keeps the old data) among new targets.
TEST_F(FolderCopyRun, GivesEachResultAsACopyInOrderWould) {
    std::remove((dir / "src/f010").c_str());
    writeFile(dir / "dst/f020", "kept");
    ::chmod((dir / "dst/f020").c_str(), 0444);
    writeFile(dir / "dst/f030", "old");
    ASSERT_EQ(::link((dir / "dst/f030").c_str(), (dir / "link30").c_str()), 0);

    {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        for (int i = 0; i < FileCount; ++i) {
            const FileCopyResult expected = i == 10   ? FileCopyResult::SourceUnavailable
                                            : i == 20 ? FileCopyResult::TargetNotCreated
                                                      : FileCopyResult::Copied;
            EXPECT_EQ(copies.take(i), expected) << names[i];
        }
    }

    for (int i = 0; i < FileCount; ++i) {
        if (i != 10 && i != 20) {
            EXPECT_EQ(readFile(dir / "dst/" + names[i]), patternBytes(1000 + i, i)) << names[i];
        }
    }
    EXPECT_FALSE(platform::pathExists(dir / "dst/f010"));
    EXPECT_EQ(readFile(dir / "dst/f020"), "kept");
    EXPECT_EQ(readFile(dir / "link30"), "old");
    EXPECT_EQ(listFolder(dir / "dst").size(), FileCount - 1u);
    EXPECT_TRUE(leftovers(dir / "dst").empty());
}

// A caller that stops early (at a failed file) keeps exactly the files it took: what the helper
// copied beyond them is removed again.
TEST_F(FolderCopyRun, KeepsOnlyWhatWasTaken) {
    {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(copies.take(i), FileCopyResult::Copied);
        }
        // With a second processor the helper copies on: wait until there is something to remove
        // (on one processor it may not get ahead at all).
        for (int wait = 0; wait < 200 && listFolder(dir / "dst").size() <= 5; ++wait) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_EQ(treeOf(dir / "dst"), firstNames(5));
}

// A signal that ends the program removes the files copied ahead before it ends; the program
// still ends by that signal.
class FolderCopyEnding : public FolderCopyRun, public ::testing::WithParamInterface<int> {};

TEST_P(FolderCopyEnding, LeavesOnlyWhatWasTaken) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        copies.take(0);
        copies.take(1);
        // With a second processor the helper copies on: wait until there is something to sweep.
        for (int wait = 0; wait < 200 && listFolder(dir / "dst").size() < 10; ++wait) {
            std::this_thread::sleep_for(10ms);
        }
        ::kill(::getpid(), GetParam());
        std::this_thread::sleep_for(5s);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(treeOf(dir / "dst"), firstNames(2));
}

INSTANTIATE_TEST_SUITE_P(Signals, FolderCopyEnding, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SIGTERM ? "Term" : "Hangup");
                         });

namespace {

std::size_t openDescriptors() {
    return listFolder("/proc/self/fd").size();
}

// The open descriptors once the files a copy replaced are freed: that happens on other threads,
// shortly after the copy. Gives up waiting for `expected` after a few seconds.
std::size_t openDescriptorsSettled(std::size_t expected) {
    std::size_t count = openDescriptors();
    for (int wait = 0; wait < 500 && count != expected; ++wait) {
        std::this_thread::sleep_for(10ms);
        count = openDescriptors();
    }
    return count;
}

// Every target exists already: a copy made before, with other contents and modes of its own.
// Run with the unnamed temporary files and without them (the way of a file system that has none).
class FolderRefresh : public FolderCopyRun, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        platform::setFastPathsAllowed(GetParam());
        for (int i = 0; i < FileCount; ++i) {
            writeFile(oldPath(i), "old " + names[i]);
            ::chmod(oldPath(i).c_str(), i % 2 == 0 ? 0640 : 0604);
        }
    }
    void TearDown() override { platform::setFastPathsAllowed(true); }
    std::string oldPath(int i) const { return dir / "dst/" + names[i]; }
    std::string newData(int i) const { return patternBytes(1000 + i, i); }
    // With a second processor the helper copies ahead meanwhile; nothing of it can be seen.
    static void letTheHelperRunAhead() { std::this_thread::sleep_for(100ms); }
};

std::string unnamedOrNot(const ::testing::TestParamInfo<bool>& p) {
    return p.param ? "UnnamedFiles" : "NamedTemporaryFiles";
}

} // namespace

// Each target is replaced in order and keeps its mode; what changed under the copy after it began
// is judged when the file's turn comes, as a copy of one file after another would: a read-only
// target fails, a target that is the source's own file is refused, another hard link keeps the
// old data, a target removed meanwhile is made new (source mode less the umask), a target
// replaced by a link meanwhile is written through the link. Nothing is left over or kept open.
TEST_P(FolderRefresh, ReplacesEveryTargetInOrder) {
    const ScopedUmask mask(027);
    writeFile(dir / "dst/f020", "kept");
    ::chmod((dir / "dst/f020").c_str(), 0444);
    ASSERT_EQ(::link((dir / "dst/f030").c_str(), (dir / "link30").c_str()), 0);
    std::remove((dir / "dst/f040").c_str());
    ASSERT_EQ(::link((dir / "src/f040").c_str(), (dir / "dst/f040").c_str()), 0);
    ::chmod((dir / "src/f010").c_str(), 0775);
    writeFile(dir / "outside", "outside");
    const std::size_t descriptorsBefore = openDescriptors();

    {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        ASSERT_EQ(copies.take(0), FileCopyResult::Copied);
        letTheHelperRunAhead();
        std::remove((dir / "dst/f010").c_str());
        std::remove((dir / "dst/f011").c_str());
        ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "dst/f011").c_str()), 0);
        for (int i = 1; i < FileCount; ++i) {
            const FileCopyResult expected = i == 20   ? FileCopyResult::TargetNotCreated
                                            : i == 40 ? FileCopyResult::SameFile
                                                      : FileCopyResult::Copied;
            EXPECT_EQ(copies.take(i), expected) << names[i];
        }
    }

    for (int i = 0; i < FileCount; ++i) {
        if (i == 10 || i == 11 || i == 20 || i == 40) {
            continue;
        }
        EXPECT_EQ(readFile(oldPath(i)), newData(i)) << names[i];
        EXPECT_EQ(modeOf(oldPath(i)), i % 2 == 0 ? 0640u : 0604u) << names[i];
    }
    EXPECT_EQ(readFile(dir / "dst/f010"), newData(10));
    EXPECT_EQ(modeOf(dir / "dst/f010"), 0750u);
    EXPECT_TRUE(platform::isSymlink(dir / "dst/f011"));
    EXPECT_EQ(readFile(dir / "outside"), newData(11));
    EXPECT_EQ(readFile(dir / "dst/f020"), "kept");
    EXPECT_EQ(readFile(dir / "link30"), "old f030");
    EXPECT_EQ(readFile(dir / "dst/f040"), newData(40));
    EXPECT_EQ(listFolder(dir / "dst").size(), static_cast<std::size_t>(FileCount));
    EXPECT_TRUE(leftovers(dir / "dst").empty());
    EXPECT_TRUE(leftovers(dir.path()).empty());
    EXPECT_EQ(openDescriptorsSettled(descriptorsBefore), descriptorsBefore);
}

// A caller that stops early leaves the files it took new and every other one old and whole,
// whatever the helper had copied ahead.
TEST_P(FolderRefresh, StoppingLeavesEveryOtherTargetOld) {
    const std::size_t descriptorsBefore = openDescriptors();
    {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(copies.take(i), FileCopyResult::Copied);
        }
        letTheHelperRunAhead();
    }
    for (int i = 0; i < FileCount; ++i) {
        EXPECT_EQ(readFile(oldPath(i)), i < 5 ? newData(i) : "old " + names[i]) << names[i];
        EXPECT_EQ(modeOf(oldPath(i)), i % 2 == 0 ? 0640u : 0604u) << names[i];
    }
    EXPECT_EQ(listFolder(dir / "dst").size(), static_cast<std::size_t>(FileCount));
    EXPECT_TRUE(leftovers(dir / "dst").empty());
    EXPECT_EQ(openDescriptorsSettled(descriptorsBefore), descriptorsBefore);
}

// A signal that ends the program mid-refresh: the files taken are new, every other one is old.
TEST_P(FolderRefresh, AnEndingSignalLeavesEveryOtherTargetOld) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto source = platform::Directory::open(dir / "src");
        const auto target = platform::Directory::open(dir / "dst");
        platform::FolderCopy copies(source, target, pointers);
        copies.take(0);
        copies.take(1);
        letTheHelperRunAhead();
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(5s);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    for (int i = 0; i < FileCount; ++i) {
        EXPECT_EQ(readFile(oldPath(i)), i < 2 ? newData(i) : "old " + names[i]) << names[i];
    }
    EXPECT_EQ(listFolder(dir / "dst").size(), static_cast<std::size_t>(FileCount));
    EXPECT_TRUE(leftovers(dir / "dst").empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderRefresh, ::testing::Bool(), unnamedOrNot);
