#include "copy/copytestsupport.h"
#include "platform/filecopy.h"
#include "support/ordinaryuser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>

using platform::CopyPieceSize;
using platform::CopyStopCheck;
using platform::FileCopyResult;

namespace {

// Runs each case once with the kernel's fast paths and once the plain way (buffer, named
// temporary file).
class FastOrPlain : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { platform::setFastPathsAllowed(GetParam()); }
    void TearDown() override { platform::setFastPathsAllowed(true); }
    TempDir dir;
};

std::string pathName(const ::testing::TestParamInfo<bool>& p) {
    return p.param ? "Fast" : "Plain";
}

class Sizes : public ::testing::TestWithParam<std::tuple<bool, std::size_t>> {
  protected:
    void SetUp() override { platform::setFastPathsAllowed(std::get<0>(GetParam())); }
    void TearDown() override { platform::setFastPathsAllowed(true); }
    TempDir dir;
};

} // namespace

// Sizes around the buffer's edges; the copy is complete, takes no more room than the source
// (nothing reserved is left past its end), gets the source's permission bits less the umask and
// the current time, and leaves no temporary file.
TEST_P(Sizes, CopiesEveryByte) {
    const auto [kernel, size] = GetParam();
    const ScopedUmask mask(027);
    const std::string data = patternBytes(size, static_cast<unsigned>(size));
    writeFile(dir / "src", data);
    ::chmod((dir / "src").c_str(), 0775);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (dir / "src").c_str(), old, 0);
    const std::time_t before = std::time(nullptr);

    ASSERT_EQ(platform::copyFile(dir / "src", dir / "dst"), FileCopyResult::Copied);

    EXPECT_EQ(readFile(dir / "dst"), data);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750);
    EXPECT_GE(st.st_mtim.tv_sec, before - 1);
    struct stat original {};
    ASSERT_EQ(::stat((dir / "src").c_str(), &original), 0);
    EXPECT_LE(st.st_blocks, original.st_blocks);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    AroundTheBuffer, Sizes,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{524287},
                                         std::size_t{524288}, std::size_t{524289},
                                         std::size_t{3 * 524288 + 17})),
    [](const auto& p) {
        return std::string(std::get<0>(p.param) ? "Fast" : "Plain") + "_" +
               std::to_string(std::get<1>(p.param));
    });

TEST_P(FastOrPlain, ReplacesALongerTargetWhole) {
    writeFile(dir / "src", "short");
    writeFile(dir / "dst", std::string(100000, 'x'));
    ASSERT_EQ(platform::copyFile(dir / "src", dir / "dst"), FileCopyResult::Copied);
    EXPECT_EQ(readFile(dir / "dst"), "short");
}

// Sizes are 64-bit: a sparse file past 2 GiB (and past 4 GiB) is copied whole, its data where
// it was, and the copy keeps the holes instead of filling the disk.
TEST_P(FastOrPlain, CopiesFilesPastFourGiBKeepingHoles) {
    const off_t size = (off_t{4} << 30) + 12345;
    const std::string head = patternBytes(70000, 3), middle = patternBytes(600000, 4),
                      tail = patternBytes(999, 5);
    const off_t middleAt = (off_t{2} << 30) - 300000; // straddles the 2 GiB mark
    {
        const int fd = ::open((dir / "big").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), middleAt),
                  static_cast<ssize_t>(middle.size()));
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    ASSERT_EQ(platform::copyFile(dir / "big", dir / "copy"), FileCopyResult::Copied);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    EXPECT_LT(st.st_blocks * 512, off_t{64} << 20);
    const int fd = ::open((dir / "copy").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto readAt = [&](off_t at, std::size_t n) {
        std::string out(n, '\0');
        out.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(fd, out.data(), n, at))));
        return out;
    };
    EXPECT_EQ(readAt(0, head.size()), head);
    EXPECT_EQ(readAt(middleAt, middle.size()), middle);
    EXPECT_EQ(readAt(size - off_t(tail.size()), tail.size()), tail);
    EXPECT_EQ(readAt(off_t{3} << 30, 4096), std::string(4096, '\0'));
    ::close(fd);
}

// A file whose size the kernel reports as 0 but which has content.
TEST_P(FastOrPlain, CopiesFilesWithoutAKnownSize) {
    std::string expected;
    ASSERT_EQ(platform::readWholeFile("/proc/version", expected), std::error_code());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(platform::copyFile("/proc/version", dir / "version"), FileCopyResult::Copied);
    EXPECT_EQ(readFile(dir / "version"), expected);
}

// Between two file systems, where the kernel may refuse to copy by itself.
TEST_P(FastOrPlain, CopiesAcrossFileSystems) {
    struct stat shm {
    }, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system";
    }
    char pattern[] = "/dev/shm/tasklane-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string other = pattern;
    const std::string data = patternBytes(1500000, 9);
    writeFile(other + "/src", data);
    for (int i = 0; i < 2; ++i) { // the second copy meets the remembered answer
        const std::string name = "dst" + std::to_string(i);
        EXPECT_EQ(platform::copyFile(other + "/src", dir / name), FileCopyResult::Copied);
        EXPECT_EQ(readFile(dir / name), data);
        EXPECT_EQ(platform::copyFile(dir / name, other + "/" + name), FileCopyResult::Copied);
        EXPECT_EQ(readFile(other + "/" + name), data);
    }
    for (const auto& name : listFolder(other)) {
        ::unlink((other + "/" + name).c_str());
    }
    ::rmdir(other.c_str());
}

// A write that fails half way (the file size limit) leaves the old target as it was, no file
// under a new target's name and no temporary file: for a large file, and for a small one,
// whose new target is written under its own name at once.
TEST_P(FastOrPlain, FailedWriteKeepsTheOldTarget) {
    struct Case {
        std::size_t size;
        rlim_t limit;
    };
    for (const Case& c : {Case{3 << 20, 1 << 20}, Case{256 << 10, 64 << 10}}) {
        SCOPED_TRACE(c.size);
        writeFile(dir / "src", patternBytes(c.size, 7));
        writeFile(dir / "dst", "old contents");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const bool failedOld =
                platform::copyFile(dir / "src", dir / "dst") == FileCopyResult::WriteFailed;
            const bool failedNew =
                platform::copyFile(dir / "src", dir / "new") == FileCopyResult::WriteFailed;
            _exit(failedOld && failedNew ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(readFile(dir / "dst"), "old contents");
        EXPECT_FALSE(platform::pathExists(dir / "new"));
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// Open descriptors of this process on files inside `folder`, deleted ones included.
std::vector<std::string> filesOpenIn(const std::string& folder) {
    std::vector<std::string> open;
    for (const auto& fd : listFolder("/proc/self/fd")) {
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, n).rfind(folder + "/", 0) == 0) {
            open.emplace_back(target, n);
        }
    }
    return open;
}

// A copy stopped in the middle of a large file, for a new target and over an old one: it says
// so, leaves no name behind and the old target whole, and the thrown-away file is closed soon
// after (its space is given back off the caller's thread, so the stop itself returns at once).
TEST_P(FastOrPlain, StoppedCopyLeavesNoFileAndFreesItsSpace) {
    // The first check of the kernel's copy comes after its first piece, the buffer's before it.
    static int checks = 0, stopAt = 0;
    stopAt = GetParam() ? 1 : 2;
    const CopyStopCheck stopOnceSomeDataAreWritten = [] { return ++checks >= stopAt; };
    writeFile(dir / "src", patternBytes(CopyPieceSize + (8 << 20), 3));
    writeFile(dir / "old", "old contents");
    for (const char* target : {"new", "old"}) {
        SCOPED_TRACE(target);
        checks = 0;
        {
            const platform::CopyStopScope scope(stopOnceSomeDataAreWritten);
            EXPECT_EQ(platform::copyFile(dir / "src", dir / target), FileCopyResult::Stopped);
        }
        EXPECT_EQ(checks, stopAt);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!filesOpenIn(dir.path()).empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(filesOpenIn(dir.path()), std::vector<std::string>{});
    }
    EXPECT_EQ(readFile(dir / "old"), "old contents");
    EXPECT_FALSE(platform::pathExists(dir / "new"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, FastOrPlain, ::testing::Bool(), pathName);

// ---- permissions and owners ------------------------------------------------------------

std::string modeName(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// A new target gets the source's permission bits less the umask (027 here); set-ID bits are
// not carried over.
class NewTargetMode : public ::testing::TestWithParam<std::tuple<bool, std::pair<mode_t, mode_t>>> {
  protected:
    void SetUp() override { platform::setFastPathsAllowed(std::get<0>(GetParam())); }
    void TearDown() override { platform::setFastPathsAllowed(true); }
    TempDir dir;
};

TEST_P(NewTargetMode, SourceBitsLessTheUmask) {
    const auto [source, expected] = std::get<1>(GetParam());
    const ScopedUmask mask(027);
    writeFile(dir / "src", "data");
    ASSERT_EQ(::chmod((dir / "src").c_str(), source), 0);
    ASSERT_EQ(platform::copyFile(dir / "src", dir / "dst"), FileCopyResult::Copied);
    EXPECT_EQ(modeName(modeOf(dir / "dst")), modeName(expected));
    EXPECT_EQ(readFile(dir / "dst"), "data");
}

INSTANTIATE_TEST_SUITE_P(Modes, NewTargetMode,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(std::pair<mode_t, mode_t>{0777, 0750},
                                                              std::pair<mode_t, mode_t>{0644, 0640},
                                                              std::pair<mode_t, mode_t>{0600, 0600},
                                                              std::pair<mode_t, mode_t>{0444, 0440},
                                                              std::pair<mode_t, mode_t>{04755,
                                                                                        0750})),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param) ? "Fast" : "Plain") + "_" +
                                    modeName(std::get<1>(p.param).first);
                         });

// A replaced target keeps its owner, group and permission bits, as writing into it would: a
// private file stays private, another user's file stays theirs (when running as root, where
// the target belongs to "nobody") and that user can still read it.
class ReplacedTarget : public ::testing::TestWithParam<std::tuple<bool, mode_t>> {
  protected:
    void SetUp() override { platform::setFastPathsAllowed(std::get<0>(GetParam())); }
    void TearDown() override { platform::setFastPathsAllowed(true); }
    TempDir dir;
};

TEST_P(ReplacedTarget, KeepsItsOwnerAndPermissionBits) {
    const mode_t mode = std::get<1>(GetParam());
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    const ScopedUmask mask(022);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    writeFile(dir / "src", "new data");
    ASSERT_EQ(::chmod((dir / "src").c_str(), 0755), 0);
    writeFile(dir / "dst", "old data");
    ASSERT_EQ(::chown((dir / "dst").c_str(), owner, group), 0);
    ASSERT_EQ(::chmod((dir / "dst").c_str(), mode), 0); // after chown, which drops set-ID bits

    ASSERT_EQ(platform::copyFile(dir / "src", dir / "dst"), FileCopyResult::Copied);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
    EXPECT_EQ(modeName(st.st_mode & 07777), modeName(mode));
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(readFile(dir / "dst"), "new data");
    EXPECT_TRUE(leftovers(dir.path()).empty());
    const std::string target = dir / "dst";
    EXPECT_EQ(runAsOrdinaryUser([&] { return readFile(target) == "new data" ? 0 : 1; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacedTarget,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(mode_t{0600}, mode_t{0640},
                                                              mode_t{0604}, mode_t{0664},
                                                              mode_t{04750}, mode_t{02770})),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param) ? "Fast" : "Plain") + "_" +
                                    modeName(std::get<1>(p.param));
                         });

// A user replacing a file that is not theirs (a writable file of root's) cannot give the new
// file away: it becomes theirs, and the group bits, which would now serve another group, go.
TEST(ReplacedTargetOfAnother, NoAccessForAGroupThatHadNone) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the target to root and copy as another user";
    }
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir / "src", "new data");
    ASSERT_EQ(::chmod((dir / "src").c_str(), 0644), 0);
    writeFile(dir / "dst", "old data");
    ASSERT_EQ(::chown((dir / "dst").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((dir / "dst").c_str(), 0666), 0);
    const std::string source = dir / "src", target = dir / "dst";
    EXPECT_EQ(runAsOrdinaryUser([&] {
                  return platform::copyFile(source, target) == FileCopyResult::Copied ? 0 : 1;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(modeName(st.st_mode & 07777), "0606");
    EXPECT_EQ(readFile(target), "new data");
}

TEST(FileCopyTargets, NeverTruncatesItsOwnSource) {
    TempDir dir;
    writeFile(dir / "a", "precious");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "soft").c_str()), 0);
    EXPECT_EQ(platform::copyFile(dir / "a", dir / "hard"), FileCopyResult::SameFile);
    EXPECT_EQ(platform::copyFile(dir / "a", dir / "soft"), FileCopyResult::SameFile);
    EXPECT_EQ(platform::copyFile(dir / "soft", dir / "a"), FileCopyResult::SameFile);
    EXPECT_EQ(platform::copyFile(dir.path() + "/./a", dir / "a"), FileCopyResult::SameFile);
    EXPECT_EQ(readFile(dir / "a"), "precious");
}

// A link as target is written through: the file it names gets the data, the link stays.
TEST(FileCopyTargets, WritesThroughALink) {
    TempDir dir;
    makeFolder(dir / "real");
    writeFile(dir / "src", "new");
    writeFile(dir / "real/file", "old");
    ASSERT_EQ(::chmod((dir / "real/file").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real/file", (dir / "link").c_str()), 0);
    ASSERT_EQ(platform::copyFile(dir / "src", dir / "link"), FileCopyResult::Copied);
    EXPECT_TRUE(platform::isSymlink(dir / "link"));
    EXPECT_EQ(readFile(dir / "real/file"), "new");
    EXPECT_EQ(modeOf(dir / "real/file"), 0600u);
    EXPECT_TRUE(leftovers(dir.path()).empty());
    EXPECT_TRUE(leftovers(dir / "real").empty());
}

TEST(FileCopyTargets, RefusesWhatCannotBeCopied) {
    TempDir dir;
    writeFile(dir / "src", "data");
    makeFolder(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    writeFile(dir / "ro", "keep");
    ::chmod((dir / "ro").c_str(), 0444);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);

    EXPECT_EQ(platform::copyFile(dir / "missing", dir / "x"), FileCopyResult::SourceUnavailable);
    EXPECT_EQ(platform::copyFile(dir / "folder", dir / "x"), FileCopyResult::SourceUnavailable);
    EXPECT_EQ(platform::copyFile(dir / "pipe", dir / "x"), FileCopyResult::SourceUnavailable);
    EXPECT_EQ(platform::copyFile(dir / "src", dir / "folder"), FileCopyResult::TargetNotCreated);
    EXPECT_EQ(platform::copyFile(dir / "src", dir / "folder/"), FileCopyResult::TargetNotCreated);
    EXPECT_EQ(platform::copyFile(dir / "src", dir / "no/such/x"), FileCopyResult::TargetNotCreated);
    EXPECT_EQ(platform::copyFile(dir / "src", dir / "dangling"), FileCopyResult::TargetNotCreated);
    // The read-only mark holds for root as well.
    EXPECT_EQ(platform::copyFile(dir / "src", dir / "ro"), FileCopyResult::TargetNotCreated);
    EXPECT_EQ(readFile(dir / "ro"), "keep");
    EXPECT_FALSE(platform::pathExists(dir / "x"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// The files a copy replaces are freed on threads of their own, which a forked child does not
// have: the child still replaces files and ends, rather than wait for threads that are not there.
TEST(ReplacedTargetFreed, AForkedChildReplacesFilesToo) {
    using namespace std::chrono_literals;
    TempDir dir;
    writeFile(dir / "src", "new");
    for (int i = 0; i < 20; ++i) {
        const std::string target = dir / "parent" + std::to_string(i);
        writeFile(target, "old");
        ASSERT_EQ(platform::copyFile(dir / "src", target), FileCopyResult::Copied);
    }
    std::this_thread::sleep_for(100ms); // the threads that freed the old files wait for more

    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; i < 20; ++i) {
            const std::string target = dir / "child" + std::to_string(i);
            writeFile(target, "old");
            if (platform::copyFile(dir / "src", target) != FileCopyResult::Copied ||
                readFile(target) != "new") {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
        std::this_thread::sleep_for(10ms);
        ended = ::waitpid(pid, &status, WNOHANG);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the child hung";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
