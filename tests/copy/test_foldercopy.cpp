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
