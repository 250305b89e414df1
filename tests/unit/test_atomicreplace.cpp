/*
 * Tests platform::replaceFileAtomically in a real temporary folder: what a save writes, which
 * mode, owner and group the result gets, how links, hard links and leftovers of killed saves are
 * treated, and which error each refused target gives with nothing changed. Tests that need another
 * user run the call through runAsOrdinaryUser with a lambda returning 0 for the expected outcome,
 * and those that need a file of another user skip unless the process runs as root. LockHolder
 * keeps a lock from a child process so a test can stand in for a save still under way.
 */
#include "platform/files.h"
#include "support/ordinaryuser.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// lstat reports a link itself rather than its target; a missing path gives 0, so a refused save
// that leaves a name absent compares equal before and after.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class ReplaceFile : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(ReplaceFile, WritesANewFileWithTheUsualPermissions) {
    // Fixes the umask so the expected mode is known: 0644 is 0666 with the 022 bits cleared; the
    // old mask is put back right after the call.
    const mode_t mask = ::umask(022);
    const std::error_code result = platform::replaceFileAtomically(dir / "new.txt", "one\r\n");
    ::umask(mask);
    ASSERT_EQ(result, std::error_code());
    EXPECT_EQ(readFile(dir / "new.txt"), "one\r\n");
    EXPECT_EQ(modeOf(dir / "new.txt") & 07777, 0644u);
    // Only the new name: no temporary file may be left beside it.
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("new.txt"));
}

TEST_F(ReplaceFile, ReplacesTheContentAndKeepsTheMode) {
    // The old contents are longer than the new, so reading back exactly "new" shows no old bytes
    // remain.
    writeFile(dir / "f", "old contents that are longer");
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0640), 0);
    ASSERT_EQ(platform::replaceFileAtomically(dir / "f", "new"), std::error_code());
    EXPECT_EQ(readFile(dir / "f"), "new");
    EXPECT_EQ(modeOf(dir / "f") & 07777, 0640u);
    // An empty replacement must give an empty file, not a refusal.
    ASSERT_EQ(platform::replaceFileAtomically(dir / "f", ""), std::error_code());
    EXPECT_EQ(readFile(dir / "f"), "");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("f"));
}

TEST_F(ReplaceFile, ThroughALinkUpdatesTheTargetAndKeepsTheLink) {
    fs::create_directory(dir / "real");
    writeFile(dir / "real/f", "old");
    // The link is relative and resolves from the folder it sits in, to real/f.
    fs::create_symlink("real/f", dir / "link");
    ASSERT_EQ(platform::replaceFileAtomically(dir / "link", "new"), std::error_code());
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(dir / "real/f"), "new");
    // The target's own folder must hold nothing but the target afterwards.
    EXPECT_THAT(entriesOf(dir / "real"), ElementsAre("f"));
}

TEST_F(ReplaceFile, NameNearTheLengthLimitStillSaves) {
    // 250 bytes sits just under the 255-byte name limit of common Linux file systems, so no name
    // more than five bytes longer could exist there; the save must still work, twice, and leave
    // only the file.
    const std::string name(250, 'n');
    ASSERT_EQ(platform::replaceFileAtomically(dir / name, "x"), std::error_code());
    ASSERT_EQ(platform::replaceFileAtomically(dir / name, "y"), std::error_code());
    EXPECT_EQ(readFile(dir / name), "y");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre(name));
}

// One refused target: prepare sets up the folder, target is relative to it, and error is what the
// save must return.
struct Refusal {
    const char* name;
    std::errc error;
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
    // Folders, pipes and missing names have no contents to compare, so only a regular file is
    // read.
    const std::string contentsBefore =
        fs::is_regular_file(dir / r.target) ? readFile(dir / r.target) : "";
    EXPECT_EQ(platform::replaceFileAtomically(dir / r.target, "new"), r.error);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAreArray(before));
    EXPECT_EQ(modeOf(dir / r.target), modeBefore);
    if (fs::is_regular_file(dir / r.target)) {
        EXPECT_EQ(readFile(dir / r.target), contentsBefore);
    }
}

// Cases: a 0444 file, refused even for root, a folder, a named pipe, a path through a regular
// file, a missing folder, and a link to nothing, which must not be saved through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRefused,
    ::testing::Values(
        // Read-only means no owner write permission, for root as well.
        Refusal{"ReadOnlyFile", std::errc::permission_denied,
                [](const TempDir& d) {
                    writeFile(d / "f", "keep");
                    ::chmod((d / "f").c_str(), 0444);
                },
                "f"},
        Refusal{"Folder", std::errc::is_a_directory,
                [](const TempDir& d) { fs::create_directory(d / "f"); }, "f"},
        Refusal{"Pipe", std::errc::invalid_argument,
                [](const TempDir& d) { ::mkfifo((d / "f").c_str(), 0644); }, "f"},
        Refusal{"FolderPartIsAFile", std::errc::not_a_directory,
                [](const TempDir& d) { writeFile(d / "plain", "keep"); }, "plain/f"},
        Refusal{"MissingFolder", std::errc::no_such_file_or_directory, [](const TempDir&) {},
                "none/f"},
        Refusal{"DanglingLink", std::errc::no_such_file_or_directory,
                [](const TempDir& d) { fs::create_symlink(d / "nowhere", d / "f"); }, "f"}),
    [](const auto& p) { return std::string(p.param.name); });

// An empty path and a path ending in "/" name no file, so neither can be saved.
TEST_F(ReplaceFile, EmptyNameOrFolderNameIsInvalid) {
    EXPECT_EQ(platform::replaceFileAtomically("", "x"), std::errc::invalid_argument);
    EXPECT_EQ(platform::replaceFileAtomically(dir.path() + "/", "x"), std::errc::invalid_argument);
}

TEST_F(ReplaceFile, ReadOnlyFolderKeepsTheOldFileForAnOrdinaryUser) {
    // 0755 lets the ordinary user reach locked; the file itself is 0666 and writable by anyone,
    // but locked is 0555, so nothing can be created or renamed in it, the save must fail with
    // permission_denied and the old contents must survive.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir / "locked");
    writeFile(dir / "locked/f", "old");
    ASSERT_EQ(::chmod((dir / "locked/f").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const std::string target = dir / "locked/f";
    EXPECT_EQ(runAsOrdinaryUser([&] {
                  return platform::replaceFileAtomically(target, "new") ==
                                 std::errc::permission_denied
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_THAT(entriesOf(dir / "locked"), ElementsAre("f"));
}

TEST_F(ReplaceFile, SomeoneElsesFileIsNotReplacedThroughAWritableFolder) {
    // Only root can set up a file that the ordinary user cannot write but could replace by name.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a file owned by another user";
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0); // writable by all, not sticky
    writeFile(dir / "f", "root's");
    // 0644 leaves the root-owned file unwritable for the ordinary user, though the folder above
    // would let them rename over it; the save must still refuse.
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0644), 0);
    const std::string target = dir / "f";
    EXPECT_EQ(runAsOrdinaryUser([&] {
                  return platform::replaceFileAtomically(target, "new") ==
                                 std::errc::permission_denied
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(readFile(target), "root's");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("f"));
}

// The user and group an ordinary user's files get here ("nobody" and its group).
struct Account {
    uid_t uid;
    gid_t gid;
};
// Falls back to 65534 for both when the system has no "nobody" entry.
Account nobody() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
}

// On failure the zeroed struct gives uid 0, gid 0 and mode 0.
struct stat statusOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

TEST_F(ReplaceFile, RootKeepsTheOwnerAndGroupOfTheFileItReplaces) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    const Account user = nobody();
    // 0755 lets nobody reach the folder for the read at the end.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    writeFile(dir / "owned.tln", "old");
    ASSERT_EQ(::chown((dir / "owned.tln").c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod((dir / "owned.tln").c_str(), 0600), 0);
    // The new file must carry nobody's uid and gid and 0600, not the root owner a file made by
    // root would otherwise get.
    ASSERT_EQ(platform::replaceFileAtomically(dir / "owned.tln", "new"), std::error_code());
    const struct stat st = statusOf(dir / "owned.tln");
    EXPECT_EQ(st.st_uid, user.uid);
    EXPECT_EQ(st.st_gid, user.gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(dir / "owned.tln"), "new");
    // Its owner can still read it.
    const std::string path = dir / "owned.tln";
    EXPECT_EQ(runAsOrdinaryUser([&] { return readFile(path) == "new" ? 0 : 1; }), 0);
}

// An ordinary user who may write another user's file through its group keeps the group; the file
// becomes theirs, as only root may give files away, and no bit grants more than before.
TEST_F(ReplaceFile, AnOrdinaryUserKeepsTheGroupOfASharedFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user that the ordinary user may write";
    }
    const Account user = nobody();
    // The folder is writable by all so the ordinary user can make the new file there; the file is
    // root's, in nobody's group, and group-writable at 0664.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir / "shared.tln", "old");
    ASSERT_EQ(::chown((dir / "shared.tln").c_str(), 0, user.gid), 0);
    ASSERT_EQ(::chmod((dir / "shared.tln").c_str(), 0664), 0);
    const std::string path = dir / "shared.tln";
    // value() is the errno number, 0 on success, so the child's exit code carries the error.
    EXPECT_EQ(
        runAsOrdinaryUser([&] { return platform::replaceFileAtomically(path, "new").value(); }), 0);
    const struct stat st = statusOf(path);
    // The owner becomes the user who saved, while group and mode stay as before.
    EXPECT_EQ(st.st_uid, user.uid);
    EXPECT_EQ(st.st_gid, user.gid);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre("shared.tln"));
}

// A save replaces the file's name with a new file: other hard links keep the old content.
TEST_F(ReplaceFile, OtherHardLinksKeepTheOldContent) {
    writeFile(dir / "job.tln", "old");
    fs::create_hard_link(dir / "job.tln", dir / "link.tln");
    ASSERT_EQ(platform::replaceFileAtomically(dir / "job.tln", "new"), std::error_code());
    EXPECT_EQ(readFile(dir / "job.tln"), "new");
    EXPECT_EQ(readFile(dir / "link.tln"), "old");
    // A count of 1 shows job.tln is now a different file from link.tln, which still holds the old
    // one.
    EXPECT_EQ(fs::hard_link_count(dir / "job.tln"), 1u);
}

// Holds a lock on a file in a child process, as a save in progress holds one on its temporary
// file, until the object goes.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        // ready carries the child's one-byte report of whether the lock was taken; release_ is
        // never written, the child just waits until the parent closes its write end. If a pipe
        // cannot be made, no child starts and locked() stays false.
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]); // so the parent's close is the end of the pipe
            // A read-only descriptor is enough for flock; if open fails, flock on -1 fails and the
            // report is 'n'.
            const int fd = ::open(path.c_str(), O_RDONLY);
            char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        // Blocks until the child reports, so the lock is already held when the constructor
        // returns.
        locked_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Closing the write end lets the child exit, and waitpid reaps it, so the lock is gone once
    // the destructor returns.
    ~LockHolder() {
        ::close(release_[1]);
        ::close(release_[0]);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool locked() const { return locked_; }

  private:
    // -1 until pipe succeeds, so the destructor's close calls then touch no real descriptor.
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

// A save killed during its flush leaves its hidden temporary file; the next successful save of
// the same file removes it, and only it: not a save of that file still in progress, not other
// files' leftovers, not names that merely look alike.
TEST_F(ReplaceFile, RemovesWhatKilledSavesOfTheSameFileLeft) {
    const std::string save = ".job.tln.tasklane-save-";
    writeFile(dir / "job.tln", "old");
    // Only a plain, unlocked file named the prefix plus exactly six letters or digits goes: a1B2c3
    // and Zz9Yy8. Kept: inUse1, locked below; a1B2c and a1B2c3d with five and seven; a1-2c3 with a
    // '-'; folder and link00, six characters but a folder and a link; the other script's leftover
    // and the user's own names.
    writeFile(dir / (save + "a1B2c3"), "Tasklane 3.0\r\nhalf a scr");
    writeFile(dir / (save + "Zz9Yy8"), "");
    writeFile(dir / (save + "inUse1"), "a save in progress");
    writeFile(dir / ".other.tln.tasklane-save-a1B2c3", "another script's");
    writeFile(dir / (save + "a1B2c"), "five");
    writeFile(dir / (save + "a1B2c3d"), "seven");
    writeFile(dir / (save + "a1-2c3"), "not a letter");
    writeFile(dir / ".job.tln.backup", "the user's own copy");
    writeFile(dir / ".job.tln.a1B2c3", "the user's own, too");
    fs::create_directory(dir / (save + "folder"));
    fs::create_symlink("job.tln", dir / (save + "link00"));
    const LockHolder inProgress(dir / (save + "inUse1"));
    ASSERT_TRUE(inProgress.locked());
    ASSERT_EQ(platform::replaceFileAtomically(dir / "job.tln", "new"), std::error_code());
    EXPECT_EQ(readFile(dir / "job.tln"), "new");
    EXPECT_THAT(entriesOf(dir.path()),
                ElementsAre(".job.tln.a1B2c3", ".job.tln.backup", save + "a1-2c3", save + "a1B2c",
                            save + "a1B2c3d", save + "folder", save + "inUse1", save + "link00",
                            ".other.tln.tasklane-save-a1B2c3", "job.tln"));
}

// A save that fails leaves everything as it was, leftovers included.
TEST_F(ReplaceFile, AFailedSaveRemovesNothing) {
    writeFile(dir / "job.tln", "old");
    // 0444 makes the save fail with permission_denied, so the leftover beside it must survive.
    ASSERT_EQ(::chmod((dir / "job.tln").c_str(), 0444), 0);
    writeFile(dir / ".job.tln.tasklane-save-a1B2c3", "half");
    EXPECT_EQ(platform::replaceFileAtomically(dir / "job.tln", "new"),
              std::errc::permission_denied);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAre(".job.tln.tasklane-save-a1B2c3", "job.tln"));
}

} // namespace
