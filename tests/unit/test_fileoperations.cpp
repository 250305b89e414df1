#include "common/eventpump.h"
#include "run/fileoperations.h"
#include "support/ordinaryuser.h"
#include "support/recordingsinks.h"
#include "support/tempdir.h"
#include "support/throwawayroot.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// A folder of `count` entries of every kind a mask meets, made in turns so that each kind is
// spread over the whole listing: names that match "*.dat", names that match it only when letter
// case is ignored, names that do not match, read-only files and links that match, and one
// matching subfolder.
struct MaskedFolder {
    std::vector<std::string> deleted; // names that go
    std::vector<std::string> failed;  // names that match and stay
    std::vector<std::string> kept;    // names that do not match
};

MaskedFolder makeMaskedFolder(const TempDir& dir, const std::string& linkTarget, int count) {
    MaskedFolder folder;
    fs::create_directory(dir / "sub.dat");
    folder.failed.push_back("sub.dat");
    for (int i = 1; i < count; ++i) {
        const std::string n = std::to_string(i);
        // A file of this name, listed where its fate is expected.
        const auto file = [&](const std::string& name, std::vector<std::string>& fate) {
            writeFile(dir / name, n);
            fate.push_back(name);
        };
        switch (i % 5) {
        case 0:
            file("f" + n + ".dat", folder.deleted);
            break;
        case 1:
            file("Case" + n + ".DaT", folder.deleted);
            break;
        case 2:
            file("other" + n + ".data", folder.kept);
            break;
        case 3:
            file("ro" + n + ".dat", folder.failed);
            ::chmod((dir / ("ro" + n + ".dat")).c_str(), 0444);
            break;
        default:
            fs::create_symlink(linkTarget, dir / ("link" + n + ".dat"));
            folder.deleted.push_back("link" + n + ".dat");
        }
    }
    return folder;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The entries of a folder in the order the system lists them.
std::vector<std::string> listed(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class LargeDelete : public DeleteCommand, public testing::WithParamInterface<int> {};

// However many entries match, the lines are those of deleting one after another in the order
// the folder lists them, with the read-only rule and the failures of the small case.
TEST_P(LargeDelete, LinesComeInTheOrderOfTheListing) {
    TempDir outside;
    writeFile(outside / "precious.dat", "keep");
    const MaskedFolder folder = makeMaskedFolder(dir, outside / "precious.dat", GetParam());
    std::vector<std::string> expected;
    for (const std::string& name : listed(dir.path())) {
        if (contains(folder.deleted, name)) {
            expected.push_back(prefix() + name + " deleted.");
        } else if (contains(folder.failed, name)) {
            expected.push_back("Failed to delete " + prefix() + name + " - file probably in use!");
        }
    }

    EXPECT_FALSE(DeleteFiles(prefix() + "*.dat"));
    EXPECT_EQ(*WorkList, expected);
    std::vector<std::string> left = folder.failed;
    left.insert(left.end(), folder.kept.begin(), folder.kept.end());
    EXPECT_EQ(sorted(listed(dir.path())), sorted(left));
    EXPECT_EQ(readFile(outside / "precious.dat"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Entries, LargeDelete, testing::Values(12, 500),
                         [](const auto& p) { return std::to_string(p.param); });

// Stops the run at its third look at the windows; each look takes longer than the time between
// two, so every check of the stop looks.
class StopAtThirdLook final : public EventPump {
  public:
    void processPendingEvents() override {
        if (++looks == 3) {
            StopRequested = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    bool waitSignalled(const platform::Waitable&, const std::function<bool()>&) override {
        return false;
    }
    int looks = 0;
};

// A stop in the middle of a large Delete: every file that is gone is reported, in the order of
// the listing, and every later one is still there.
TEST_F(DeleteCommand, AStopReportsEveryFileGoneAndLeavesTheRest) {
    constexpr int Count = 2000;
    for (int i = 0; i < Count; ++i) {
        writeFile(dir / ("f" + std::to_string(i) + ".dat"), "");
    }
    const std::vector<std::string> order = listed(dir.path());
    StopAtThirdLook stopper;
    Pump = &stopper;
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the first check looks
    const bool finished = DeleteFiles(prefix() + "*.dat");
    Pump = nullptr;

    EXPECT_FALSE(finished);
    EXPECT_EQ(stopper.looks, 3);
    const std::size_t reported = WorkList->size();
    ASSERT_GT(reported, 0u);
    ASSERT_LT(reported, order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i < reported) {
            EXPECT_EQ((*WorkList)[i], prefix() + order[i] + " deleted.");
        }
        EXPECT_EQ(fs::exists(dir / order[i]), i >= reported) << order[i];
    }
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

// Fills a folder with `count` files, every third one read-only, and links to a folder and a
// file outside the tree.
void fillFolder(const std::string& folder, int count, const std::string& outside) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string file = folder + "/f" + std::to_string(i);
        writeFile(file, "x");
        if (i % 3 == 0) {
            ::chmod(file.c_str(), 0444);
        }
    }
    fs::create_directory_symlink(outside, folder + "/linked-folder");
    fs::create_symlink(outside + "/f0", folder + "/linked-file");
}

class FullTree : public testing::TestWithParam<int> {};

// Folders of a few files and of hundreds (removed beside the walk on a second processor) go
// whole, read-only files and folders included, and what links inside lead to stays whole.
TEST_P(FullTree, GoesWholeAndLeavesWhatItsLinksLeadTo) {
    const int count = GetParam();
    TempDir dir, outside;
    fillFolder(outside / "keep", count, outside / "keep");
    for (const char* folder : {"t", "t/a", "t/a/b", "t/read-only"}) {
        fillFolder(dir / folder, count, outside / "keep");
    }
    ASSERT_EQ(::chmod((dir / "t/read-only").c_str(), 0555), 0);

    EXPECT_TRUE(DeleteFolderTree(dir / "t"));
    EXPECT_FALSE(fs::exists(dir / "t"));
    EXPECT_EQ(listed(outside / "keep").size(), static_cast<std::size_t>(count) + 2);
    EXPECT_EQ(readFile(outside / "keep/f0"), "x");
}

INSTANTIATE_TEST_SUITE_P(FilesPerFolder, FullTree, testing::Values(3, 300),
                         [](const auto& p) { return std::to_string(p.param); });

// Files that cannot go, among hundreds in one folder (a shared folder with the sticky bit, where
// only a file's owner may remove it): every other file goes, they and their folders stay and the
// deletion fails.
TEST(DelTreeCommand, FilesThatCannotGoStayAmongHundreds) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    TempDir dir;
    fs::create_directories(dir / "t/shared");
    fs::create_directories(dir / "t/other");
    writeFile(dir / "t/other/x", "x");
    for (int i = 0; i < 300; ++i) {
        const std::string file = dir / ("t/shared/f" + std::to_string(i));
        writeFile(file, "x");
        if (i % 7 != 0) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
    }
    for (const char* p : {"t", "t/other", "t/other/x"}) {
        ASSERT_EQ(::chown((dir / p).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod((dir / "t/shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string tree = dir / "t";
    EXPECT_EQ(runAsOrdinaryUser([&] { return DeleteFolderTree(tree) ? 1 : 0; }), 0);

    std::vector<std::string> expected;
    for (int i = 0; i < 300; i += 7) {
        expected.push_back("f" + std::to_string(i));
    }
    EXPECT_EQ(sorted(listed(dir / "t/shared")), sorted(expected));
    EXPECT_EQ(listed(dir / "t"), std::vector<std::string>{"shared"});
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
