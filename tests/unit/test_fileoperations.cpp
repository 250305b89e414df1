#include "run/fileoperations.h"
#include "support/ordinaryuser.h"
#include "support/recordingsinks.h"
#include "support/tempdir.h"
#include "support/throwawayroot.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

void makeTree(const TempDir& dir, std::initializer_list<const char*> files,
              std::initializer_list<const char*> folders = {}) {
    for (const char* folder : folders) {
        fs::create_directories(dir / folder);
    }
    for (const char* file : files) {
        writeFile(dir / file, file);
    }
}

} // namespace

// ---- refusals -------------------------------------------------------------------------

TEST(RootRefusal, RootFolderHoweverItIsWritten) {
    TempDir dir;
    fs::create_symlink("/", dir / "to-root");
    for (const std::string& root :
         std::vector<std::string>{"/", "//", "/tmp/..", "/./", dir / "to-root"}) {
        EXPECT_TRUE(IsRefusedTreeTarget(root)) << root;
        EXPECT_TRUE(IsRefusedDeleteTarget(root + (root.back() == '/' ? "*" : "/*"))) << root;
    }
    for (const char* target : {"c:\\", "C:\\"}) {
        EXPECT_TRUE(IsRefusedTreeTarget(target));
    }
    EXPECT_TRUE(IsRefusedDeleteTarget("c:\\*.*"));
    EXPECT_TRUE(IsRefusedDeleteTarget("C:\\*.*"));
    EXPECT_TRUE(IsRefusedDeleteTarget("/*.*;*.txt"));
    EXPECT_TRUE(IsRefusedDeleteTarget("/"));
    EXPECT_FALSE(IsRefusedDeleteTarget("/*.txt"));
    EXPECT_FALSE(IsRefusedDeleteTarget("/?*.*")); // ".e" does not match it
    // Neither mask alone matches every name, the two together do.
    EXPECT_TRUE(IsRefusedDeleteTarget("/*.;*.?*"));
    EXPECT_TRUE(IsRefusedDeleteTarget("/??*"));
    EXPECT_FALSE(IsRefusedDeleteTarget("/???*"));
    EXPECT_FALSE(IsRefusedDeleteTarget(dir / "*"));
    EXPECT_FALSE(IsRefusedTreeTarget(dir.path()));
    EXPECT_FALSE(IsRefusedTreeTarget("C:"));
}

// ---- Delete ------------------------------------------------------------------------------

class DeleteCommand : public testing::Test {
  protected:
    SinkFixture sinks;
    TempDir dir;
    std::string prefix() const { return dir.path() + "/"; }
};

TEST_F(DeleteCommand, RemovesMatchingFilesOfOneFolderOnly) {
    makeTree(dir, {"a.tmp", "b.TMP", "c.bak", "keep.txt", "sub/d.tmp"}, {"sub"});
    EXPECT_TRUE(DeleteFiles(prefix() + "*.tmp;*.bak"));
    EXPECT_EQ(sorted(*WorkList),
              (std::vector<std::string>{prefix() + "a.tmp deleted.", prefix() + "b.TMP deleted.",
                                        prefix() + "c.bak deleted."}));
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    EXPECT_TRUE(fs::exists(dir / "sub/d.tmp"));
}

TEST_F(DeleteCommand, MatchingSubfolderFailsButTheOthersGo) {
    makeTree(dir, {"a.txt", "b"}, {"folder.d"});
    EXPECT_FALSE(DeleteFiles(prefix() + "*.*"));
    EXPECT_EQ(sorted(*WorkList),
              (std::vector<std::string>{prefix() + "a.txt deleted.", prefix() + "b deleted.",
                                        "Failed to delete " + prefix() +
                                            "folder.d - file probably in use!"}));
    EXPECT_TRUE(fs::is_directory(dir / "folder.d"));
}

TEST_F(DeleteCommand, NamesWithWildcardCharactersMatchLikeAnyOther) {
    makeTree(dir, {"*star.tmp", "?ask.tmp", "plain.tmp", "keep*.txt"});
    EXPECT_TRUE(DeleteFiles(prefix() + "*.tmp"));
    EXPECT_EQ(sorted(*WorkList), (std::vector<std::string>{prefix() + "*star.tmp deleted.",
                                                           prefix() + "?ask.tmp deleted.",
                                                           prefix() + "plain.tmp deleted."}));
    EXPECT_TRUE(fs::exists(dir / "keep*.txt"));
}

TEST_F(DeleteCommand, PlainNamesAndNothingFound) {
    makeTree(dir, {"README", "a.txt"});
    EXPECT_TRUE(DeleteFiles(prefix() + "README")); // not collected by the mask, deleted by name
    EXPECT_EQ(*WorkList, std::vector<std::string>{prefix() + "README deleted."});
    EXPECT_FALSE(fs::exists(dir / "README"));

    for (const std::string& target : {prefix() + "*.none", prefix() + "missing/*.txt"}) {
        EXPECT_FALSE(DeleteFiles(target));
        EXPECT_EQ(*WorkList, std::vector<std::string>{"File not found!"});
    }
    EXPECT_TRUE(fs::exists(dir / "a.txt"));
}

TEST_F(DeleteCommand, ReadOnlyFilesFailForEveryUser) {
    makeTree(dir, {"locked.txt", "free.txt"});
    ASSERT_EQ(::chmod((dir / "locked.txt").c_str(), 0444), 0);
    EXPECT_FALSE(DeleteFiles(prefix() + "*.txt"));
    EXPECT_TRUE(fs::exists(dir / "locked.txt"));
    EXPECT_FALSE(fs::exists(dir / "free.txt"));
    EXPECT_NE(std::find(WorkList->begin(), WorkList->end(),
                        "Failed to delete " + prefix() + "locked.txt - file probably in use!"),
              WorkList->end());
}

TEST_F(DeleteCommand, AFileNamedFailedDoesNotFailTheDeletion) {
    makeTree(dir, {"Failed.txt"});
    EXPECT_TRUE(DeleteFiles(prefix() + "*.txt"));
    EXPECT_FALSE(fs::exists(dir / "Failed.txt"));
}

TEST_F(DeleteCommand, LinksAreRemovedNotTheirTargets) {
    TempDir outside;
    makeTree(outside, {"precious.txt"});
    fs::create_symlink(outside / "precious.txt", dir / "link.txt");
    EXPECT_TRUE(DeleteFiles(prefix() + "*.txt"));
    EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

// ---- DelTree -----------------------------------------------------------------------------

TEST(DelTreeCommand, RemovesEverythingReadOnlyIncluded) {
    TempDir dir;
    makeTree(dir, {"t/a", "t/x/b", "t/x/y/c", "t/ro/d"}, {"t/x/y", "t/ro", "t/empty"});
    ASSERT_EQ(::chmod((dir / "t/a").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((dir / "t/ro/d").c_str(), 0400), 0);
    ASSERT_EQ(::chmod((dir / "t/ro").c_str(), 0555), 0);
    EXPECT_TRUE(DeleteFolderTree(dir / "t/"));
    EXPECT_FALSE(fs::exists(dir / "t"));
}

TEST(DelTreeCommand, NeverFollowsLinks) {
    TempDir dir, outside;
    makeTree(outside, {"keep/precious.txt"}, {"keep"});
    makeTree(dir, {"t/a"}, {"t"});
    fs::create_directory_symlink(outside / "keep", dir / "t/linked-folder");
    fs::create_symlink(outside / "keep/precious.txt", dir / "t/linked-file");
    fs::create_directory_symlink(dir / "t", dir / "link-to-tree");

    EXPECT_FALSE(DeleteFolderTree(dir / "link-to-tree")); // a link is not a folder to empty
    EXPECT_TRUE(fs::exists(dir / "t/a"));

    EXPECT_TRUE(DeleteFolderTree(dir / "t"));
    EXPECT_FALSE(fs::exists(dir / "t"));
    EXPECT_TRUE(fs::exists(outside / "keep/precious.txt"));
}

TEST(DelTreeCommand, MissingOrEmptyNamesFail) {
    TempDir dir;
    EXPECT_FALSE(DeleteFolderTree(dir / "missing"));
    EXPECT_FALSE(DeleteFolderTree(""));
}

// The deleter itself never empties the root folder, however it is written. Run in a throw-away
// root, so a regression could only wipe that.
TEST(DelTreeCommand, TheRootIsNeverEmptied) {
    const auto report = runInThrowAwayRoot([] {
        std::filesystem::create_directory("/sub");
        writeFile("/keep.txt", "x");
        writeFile("/sub/keep.txt", "x");
        std::string text;
        for (const char* root : {"/", "//", "/.", "/sub/..", "/./"}) {
            text += std::string(root) + (DeleteFolderTree(root) ? " deleted" : " refused") + "\n";
        }
        const bool kept =
            std::filesystem::exists("/keep.txt") && std::filesystem::exists("/sub/keep.txt");
        return text + (kept ? "everything kept" : "files lost");
    });
    if (!report) {
        GTEST_SKIP() << "no private mount namespace here for a throw-away root folder";
    }
    EXPECT_EQ(*report, "/ refused\n// refused\n/. refused\n/sub/.. refused\n/./ refused\n"
                       "everything kept");
}

TEST(DelTreeCommand, ALockedBranchStaysAndEverythingElseGoes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the tree to another user";
    }
    TempDir dir;
    makeTree(dir, {"t/a", "t/free/b", "t/locked/c"}, {"t/free", "t/locked"});
    for (const char* p : {"t", "t/a", "t/free", "t/free/b"}) {
        ASSERT_EQ(::chown((dir / p).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string tree = dir / "t";
    const int code = runAsOrdinaryUser([&] { return DeleteFolderTree(tree) ? 1 : 0; });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(dir / "t/locked/c"));
    EXPECT_FALSE(fs::exists(dir / "t/a"));
    EXPECT_FALSE(fs::exists(dir / "t/free"));
}

// Builds a chain of `depth` folders named "d" below `root`, through file descriptors since its
// path is far longer than any the system accepts. Every level holds a file; every 250th level
// also a side chain "e" of 40 folders, which the walk meets before or after the deep one; the
// bottom holds a link out of the tree and is read-only. True when all of it was made.
bool makeDeepTree(const std::string& root, int depth, const std::string& outside) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto descend = [&](const char* name) {
        const int next = ::mkdirat(fd, name, 0755) == 0
                             ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
        return fd >= 0;
    };
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0444);
        ::close(file);
        if (file < 0) {
            break;
        }
        if (level % 250 == 0) {
            const int back = ::dup(fd);
            for (int side = 0; side < 40 && descend(side == 0 ? "e" : "d");) {
                ++side;
            }
            ::close(fd);
            fd = back;
        }
        descend("d");
    }
    const bool made = fd >= 0 && ::symlinkat(outside.c_str(), fd, "link") == 0 &&
                      ::symlinkat(".", fd, "self") == 0 && ::fchmod(fd, 0555) == 0;
    ::close(fd);
    return made;
}

struct DeepCase {
    const char* name;
    int depth;
    rlim_t openFiles;
};

class DeepTree : public testing::TestWithParam<DeepCase> {};

// A tree far deeper than the number of files a process may open is deleted whole, as "rm -rf"
// deletes it, and the links inside are removed, never followed. The deletion runs in a child
// with the lowered limit.
TEST_P(DeepTree, IsDeletedWithFewOpenFiles) {
    const DeepCase& c = GetParam();
    TempDir dir, outside;
    writeFile(outside / "precious.txt", "keep");
    ASSERT_TRUE(fs::create_directory(dir / "t"));
    ASSERT_TRUE(makeDeepTree(dir / "t", c.depth, outside / "precious.txt"));

    const std::string tree = dir / "t";
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = c.openFiles;
        ::_exit(::setrlimit(RLIMIT_NOFILE, &limit) != 0 ? 2 : DeleteFolderTree(tree) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(dir / "t"));
    EXPECT_EQ(readFile(outside / "precious.txt"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepTree,
                         testing::Values(DeepCase{"ThreeThousandLevels", 3000, 1024},
                                         DeepCase{"ThirtyTwoOpenFiles", 600, 32}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Rename and MakeDir ------------------------------------------------------------------

TEST(RenameCommand, MovesButNeverReplaces) {
    TempDir dir;
    makeTree(dir, {"a.txt", "taken.txt", "folder/x"}, {"folder", "sub"});
    EXPECT_EQ(RenameFile(dir / "a.txt", dir / "sub/b.txt"), std::error_code());
    EXPECT_EQ(readFile(dir / "sub/b.txt"), "a.txt");

    EXPECT_NE(RenameFile(dir / "sub/b.txt", dir / "taken.txt"), std::error_code());
    EXPECT_EQ(readFile(dir / "taken.txt"), "taken.txt");
    EXPECT_TRUE(fs::exists(dir / "sub/b.txt"));

    EXPECT_NE(RenameFile(dir / "missing", dir / "new"), std::error_code());
    EXPECT_EQ(RenameFile(dir / "folder", dir / "renamed"), std::error_code());
    EXPECT_TRUE(fs::exists(dir / "renamed/x"));
}

TEST(RenameCommand, MovesAFileToAnotherFileSystem) {
    TempDir dir;
    const std::string other = "/dev/shm";
    struct stat a {
    }, b{};
    if (::stat(dir.path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 ||
        a.st_dev == b.st_dev || ::access(other.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system here";
    }
    writeFile(dir / "move.me", "payload");
    const std::string target = other + "/tasklane-rename-" + std::to_string(::getpid());
    EXPECT_EQ(RenameFile(dir / "move.me", target), std::error_code());
    EXPECT_EQ(readFile(target), "payload");
    EXPECT_FALSE(fs::exists(dir / "move.me"));
    fs::remove(target);
}

TEST(MakeDirCommand, CreatesMissingParentsAndAcceptsExistingFolders) {
    TempDir dir;
    EXPECT_TRUE(MakeDir(dir / "a/b/c/"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(MakeDir(dir / "a/b/c"));
    makeTree(dir, {"file"});
    EXPECT_FALSE(MakeDir(dir / "file"));
    EXPECT_FALSE(MakeDir(dir / "file/sub"));
    EXPECT_FALSE(MakeDir(""));
}
