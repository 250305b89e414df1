// Copies on Windows: a temporary file renamed over the target, the read-only attribute checked
// by the program, the same file known by its volume and file index, a stop between blocks, and
// the masked tree copy of a "Copy" item on top.
#include "common/data.h"
#include "platform/filecopy.h"
#include "platform/files.h"
#include "run/runner.h"
#include "settings/config.h"
#include "support/recordingsinks.h"
#include "support/win32tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using platform::FileCopyResult;
using ::testing::UnorderedElementsAreArray;

namespace {

// "café €": two and three bytes of UTF-8.
const std::string Utf8 = "caf\xC3\xA9 \xE2\x82\xAC";

struct CopyCase {
    const char* name;
    std::function<void(const Win32Tree&)> prepare; // the folder holds src.txt ("source") first
    std::string source, target;                    // names in the test's folder
    FileCopyResult result;
    std::string targetAfter;        // what the target name holds afterwards
    std::vector<std::string> names; // the folder's names afterwards: no temporary file stays
};
// gtest calls PrintTo to show a parameter in test names and failure messages, so only the case
// name is printed and the std::function member is never printed.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32FileCopy : public ::testing::TestWithParam<CopyCase> {
  protected:
    // gtest makes a new fixture object for each test, so each case starts from a tree of its own.
    Win32Tree tree;
};

TEST_P(Win32FileCopy, EndsAsTheRulesSay) {
    const CopyCase& c = GetParam();
    tree.file("src.txt", "source");
    // Cases that need nothing but src.txt leave prepare null, so it is called only when set.
    if (c.prepare) {
        c.prepare(tree);
    }
    // Source and target are joined to the folder with operator/, so spellings such as
    // ".\\./src.txt" or "none\\new.txt" reach copyFile as paths under the test's folder.
    EXPECT_EQ(platform::copyFile(tree / c.source, tree / c.target), c.result);
    // Cases that make no target expect "<missing>" here, as does TargetIsAFolder, where the name
    // is a folder and not a file.
    EXPECT_EQ(tree.read(c.target), c.targetAfter);
    // The expected lists are in byte order ("B.TXT" before "a.txt" elsewhere in this file) and
    // mark folders with a trailing slash, as "dir/".
    EXPECT_EQ(tree.names(), c.names);
    // The source must stay unchanged in every case, including those where the copy fails or the
    // target is the source itself.
    EXPECT_EQ(tree.read("src.txt"), "source");
}

// Its text is longer than "source", so a target that reads "source" afterwards shows that none of
// the old bytes outlived the copy.
void oldTarget(const Win32Tree& tree) {
    tree.file("old.txt", "an older and longer text");
}

// The last argument names each instance after its case, the same text PrintTo prints.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32FileCopy,
    ::testing::Values(
        CopyCase{"ToANewName",
                 nullptr,
                 "src.txt",
                 "new.txt",
                 FileCopyResult::Copied,
                 "source",
                 {"new.txt", "src.txt"}},
        CopyCase{"ToAUtf8Name",
                 nullptr,
                 "src.txt",
                 Utf8,
                 FileCopyResult::Copied,
                 "source",
                 {Utf8, "src.txt"}},
        CopyCase{"ReplacesAnExistingFile",
                 oldTarget,
                 "src.txt",
                 "old.txt",
                 FileCopyResult::Copied,
                 "source",
                 {"old.txt", "src.txt"}},
        CopyCase{"ReplacesAHiddenFileSpelledInCapitals",
                 [](const Win32Tree& tree) {
                     // The existing entry is hidden and the target is spelled in capitals; the
                     // expected names keep the lowercase "old.txt" and add no "OLD.TXT".
                     oldTarget(tree);
                     ::SetFileAttributesW(wideOf(tree / "old.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
                 },
                 "src.txt",
                 "OLD.TXT",
                 FileCopyResult::Copied,
                 "source",
                 {"old.txt", "src.txt"}},
        // Wine's MoveFileExW would replace it; Windows refuses, and so does the program.
        CopyCase{"ReadOnlyTargetStays",
                 [](const Win32Tree& tree) {
                     oldTarget(tree);
                     tree.setReadOnly("old.txt");
                 },
                 "src.txt",
                 "old.txt",
                 FileCopyResult::TargetNotCreated,
                 "an older and longer text",
                 {"old.txt", "src.txt"}},
        // The same file under another spelling: by volume serial and file index.
        CopyCase{"SameFileInCapitals",
                 nullptr,
                 "src.txt",
                 "SRC.TXT",
                 FileCopyResult::SameFile,
                 "source",
                 {"src.txt"}},
        CopyCase{"SameFileThroughDotAndSlash",
                 nullptr,
                 "src.txt",
                 ".\\./src.txt",
                 FileCopyResult::SameFile,
                 "source",
                 {"src.txt"}},
        CopyCase{"SameFileThroughAHardLink",
                 [](const Win32Tree& tree) {
                     ::CreateHardLinkW(wideOf(tree / "hard.txt").c_str(),
                                       wideOf(tree / "src.txt").c_str(), nullptr);
                 },
                 "src.txt",
                 "hard.txt",
                 FileCopyResult::SameFile,
                 "source",
                 {"hard.txt", "src.txt"}},
        CopyCase{"TargetIsAFolder",
                 [](const Win32Tree& tree) { tree.folder("dir"); },
                 "src.txt",
                 "dir",
                 FileCopyResult::TargetNotCreated,
                 "<missing>",
                 {"dir/", "src.txt"}},
        CopyCase{"TargetFolderMissing",
                 nullptr,
                 "src.txt",
                 "none\\new.txt",
                 FileCopyResult::TargetNotCreated,
                 "<missing>",
                 {"src.txt"}},
        CopyCase{"SourceMissing",
                 oldTarget,
                 "none.txt",
                 "old.txt",
                 FileCopyResult::SourceUnavailable,
                 "an older and longer text",
                 {"old.txt", "src.txt"}},
        CopyCase{"SourceIsAFolder",
                 [](const Win32Tree& tree) { tree.folder("dir"); },
                 "dir",
                 "new.txt",
                 FileCopyResult::SourceUnavailable,
                 "<missing>",
                 {"dir/", "src.txt"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A copy that fails half way, or is stopped between two blocks, leaves the old file whole and
// no temporary file behind.
class Win32BrokenCopy : public ::testing::Test {
  protected:
    // SetUp runs before each test of this fixture, so each one starts with big.bin and the
    // three-byte old.bin.
    void SetUp() override {
        // Three blocks and a bit, so that there is a "between".
        big.assign(3 * platform::CopyBufferSize + 17, 'x');
        tree.file("big.bin", big);
        tree.file("old.bin", "old");
    }
    std::string big;
    Win32Tree tree;
};

TEST_F(Win32BrokenCopy, AStopBetweenBlocksKeepsTheOldFile) {
    // A lambda without captures cannot hold a counter, so the count lives in a static, which is
    // reset here because a static keeps its value when the test is repeated.
    static int asked = 0;
    asked = 0;
    // The check answers false on its first call and true on its second; the expectation that asked
    // ends at 2 shows the copy asks no more once told to stop.
    const platform::CopyStopScope stop([] { return ++asked == 2; });
    EXPECT_EQ(platform::copyFile(tree / "big.bin", tree / "old.bin"), FileCopyResult::Stopped);
    EXPECT_EQ(asked, 2);
    // The stopped copy neither replaced old.bin nor left a temporary file among the names.
    EXPECT_EQ(tree.read("old.bin"), "old");
    EXPECT_EQ(tree.names(), (std::vector<std::string>{"big.bin", "old.bin"}));
}

// Reads the byte at `offset` of a file through a handle of its own.
bool canReadAt(const std::string& path, DWORD offset) {
    // Sharing read and write lets this handle open beside locker, which already holds big.bin
    // open.
    const HANDLE file =
        ::CreateFileW(wideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    char byte = 0;
    DWORD n = 0;
    // SetFilePointer returns the new position, so equality with offset confirms the seek, and the
    // read must then return exactly one byte.
    const bool read =
        ::SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset &&
        ::ReadFile(file, &byte, 1, &n, nullptr) && n == 1;
    ::CloseHandle(file);
    return read;
}

TEST_F(Win32BrokenCopy, AFailedReadKeepsTheOldFile) {
    // Another handle locks a part of the source's second block: reading it fails.
    const HANDLE locker =
        ::CreateFileW(wideOf(tree / "big.bin").c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    // The lock below covers 100 bytes from here, which starts 10 bytes into the second block.
    const DWORD locked = static_cast<DWORD>(platform::CopyBufferSize + 10);
    OVERLAPPED at{};
    at.Offset = locked;
    // LOCKFILE_FAIL_IMMEDIATELY makes the call fail instead of waiting, and the length is 100 in
    // the low part and 0 in the high part.
    ASSERT_TRUE(
        ::LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 100, 0, &at));
    // The probe reads the locked byte through a handle of its own; if that works, the copy could
    // not fail on it either, so the test skips.
    if (canReadAt(tree / "big.bin", locked)) {
        ::CloseHandle(locker);
        GTEST_SKIP() << "this system does not hold a byte-range lock against another handle of "
                        "the same process (Wine's locks are per process): no read can be made "
                        "to fail half way";
    }
    // The copy reaches the locked bytes only after its first block, so ReadFailed here is a
    // failure half way through.
    EXPECT_EQ(platform::copyFile(tree / "big.bin", tree / "old.bin"), FileCopyResult::ReadFailed);
    ::CloseHandle(locker);
    // Closing locker also releases its lock, before the files are read back.
    EXPECT_EQ(tree.read("old.bin"), "old");
    EXPECT_EQ(tree.names(), (std::vector<std::string>{"big.bin", "old.bin"}));
}

// A new copy keeps the source's read-only attribute; a replaced file keeps its own attributes.
TEST(Win32CopyAttributes, NewCopiesTakeTheSourcesReplacedOnesKeepTheirOwn) {
    Win32Tree tree;
    tree.file("ro.txt", "r");
    tree.setReadOnly("ro.txt");
    tree.file("hidden.txt", "h");
    ::SetFileAttributesW(wideOf(tree / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // copy.txt is new, so it takes ro.txt's read-only attribute.
    EXPECT_EQ(platform::copyFile(tree / "ro.txt", tree / "copy.txt"), FileCopyResult::Copied);
    EXPECT_TRUE(tree.isReadOnly("copy.txt"));
    tree.file("plain.txt", "p");
    EXPECT_EQ(platform::copyFile(tree / "plain.txt", tree / "hidden.txt"), FileCopyResult::Copied);
    // The mask looks at just two bits: hidden.txt must stay hidden and must not become read-only,
    // although it was replaced by plain.txt's data.
    EXPECT_EQ(::GetFileAttributesW(wideOf(tree / "hidden.txt").c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              DWORD{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(tree.read("hidden.txt"), "p");
}

TEST(Win32CopyAt, CopiesBetweenOpenFoldersByName) {
    Win32Tree tree;
    tree.folder("from");
    tree.folder("to");
    tree.file("from\\" + Utf8, "u");
    const platform::Directory from = platform::Directory::open(tree / "from");
    const platform::Directory to = platform::Directory::open(tree / "to");
    // copyFileAt names the source and target by an open folder and a name on each side; here the
    // UTF-8 name gains ".bak" in the other folder.
    EXPECT_EQ(platform::copyFileAt(from, Utf8, to, Utf8 + ".bak"), FileCopyResult::Copied);
    EXPECT_EQ(tree.read("to\\" + Utf8 + ".bak"), "u");
    // The same folder and the same name are one file, so the copy is refused, not made onto
    // itself.
    EXPECT_EQ(platform::copyFileAt(from, Utf8, from, Utf8), FileCopyResult::SameFile);
    EXPECT_EQ(platform::copyFileAt(from, "missing", to, "x"), FileCopyResult::SourceUnavailable);
    // isFolderAt looks a name up in an open folder: "to" is a folder, while the UTF-8 file is not.
    EXPECT_TRUE(platform::isFolderAt(platform::Directory::open(tree.path()), "to"));
    EXPECT_FALSE(platform::isFolderAt(from, Utf8));
}

// ---- the "Copy" item -------------------------------------------------------------------------

class Win32CopyItem : public SinkFixture, public ::testing::Test {
  protected:
    // Messages and progress are turned on in the global Config, and progress is created before any
    // item runs.
    Win32CopyItem() {
        Config.ShowMess = true;
        Config.ShowProgress = true;
        progress.create();
    }
    // The tests read ExecuteItem's result as whether the whole item succeeded: true for a full
    // copy, false when a file failed.
    bool run(const std::string& source, const std::string& target) {
        return ExecuteItem("Copy", source, "", target, "Normal", false, false, false);
    }
    Win32Tree tree;
};

// A mask compares ignoring letter case and walks the folders it matches; the target's missing
// folders are made.
TEST_F(Win32CopyItem, AMaskCopiesMatchingFilesAndFolders) {
    // "sub.txt" is a folder whose name matches the mask and "plain" is one that does not; the
    // expectations show that sub.txt\in.Txt is copied while plain\p.txt is not.
    tree.folder("src\\sub.txt");
    tree.folder("src\\plain");
    tree.file("src\\a.txt", "a");
    tree.file("src\\B.TXT", "b");
    tree.file("src\\" + Utf8 + ".txt", "u");
    tree.file("src\\c.log", "c");
    // "in.Txt" matches "*.txt" only because case is ignored, while "in.log" and "c.log" must not
    // match.
    tree.file("src\\sub.txt\\in.Txt", "i");
    tree.file("src\\sub.txt\\in.log", "l");
    tree.file("src\\plain\\p.txt", "p");
    // src ends with a separator, so each expected message is src followed by a name relative to
    // it.
    const std::string src = tree / "src\\";
    // Neither dst nor dst\new exists yet; the item has to make both.
    EXPECT_TRUE(run(src + "*.txt", tree / "dst\\new\\"));
    // Only the set of messages is checked, not the order in which the files were walked.
    EXPECT_THAT(*WorkList,
                UnorderedElementsAreArray({src + "a.txt ... copied.", src + "B.TXT ... copied.",
                                           src + Utf8 + ".txt ... copied.",
                                           src + "sub.txt\\in.Txt ... copied."}));
    // sub.txt is made as a folder in the target, and no "plain" folder appears.
    EXPECT_EQ(tree.names("dst\\new"),
              (std::vector<std::string>{"B.TXT", "a.txt", Utf8 + ".txt", "sub.txt/"}));
    EXPECT_EQ(tree.names("dst\\new\\sub.txt"), std::vector<std::string>{"in.Txt"});
    EXPECT_EQ(tree.read("dst\\new\\" + Utf8 + ".txt"), "u");
}

TEST_F(Win32CopyItem, AReadOnlyTargetFailsTheItemAndStays) {
    tree.file("a.txt", "new");
    tree.file("b.txt", "old");
    tree.setReadOnly("b.txt");
    EXPECT_FALSE(run(tree / "a.txt", tree / "b.txt"));
    // The one message names the source path; b.txt is not copied over and keeps "old".
    EXPECT_EQ(*WorkList, std::vector<std::string>{"failed to copy: " + (tree / "a.txt")});
    EXPECT_EQ(tree.read("b.txt"), "old");
}

} // namespace
