/*
 * Tests the shared helpers: building folder trees and working out which folders are missing,
 * appending CR LF lines to files that already exist, adding and removing trailing separators,
 * cutting text, the screen work area, waiting while window events keep being handled, and the
 * fixed message boxes. Expectations that depend on the system go through onSystem or OnWindows.
 * The POSIX-only tests close and reopen the anonymous namespace so their header is included at
 * file scope. WaitTest installs its counting pump as the global Pump before each test and clears
 * it afterwards.
 */
#include "common/data.h"
#include "common/eventpump.h"
#include "common/utilities.h"
#include "settings/config.h"
#include "support/onsystem.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Builds the string from a string_view so that a literal with an embedded NUL keeps the length it
// is given; for example {"n\0ul\r\n", 6} keeps all six bytes.
std::string bytesOf(std::string_view text) {
    return std::string(text);
}

// ---- MakeDirTree --------------------------------------------------------------------------

class MakeDirTreeTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Each parameter gets a fresh temporary folder, so every run starts with no a/b/c in it.
    TempDir dir;
};

// Every spelling in the table, with doubled or trailing separators, a "." or a ".." step, must end
// as the same folder a/b/c. The second call checks that a tree which already exists is not an
// error.
TEST_P(MakeDirTreeTest, CreatesTheFolderAndEveryMissingParent) {
    const std::string path = dir / GetParam();
    ASSERT_NO_THROW(MakeDirTree(path));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    ASSERT_NO_THROW(MakeDirTree(path)); // existing: nothing to do
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
}

INSTANTIATE_TEST_SUITE_P(Paths, MakeDirTreeTest,
                         ::testing::Values("a/b/c", "a/b/c/", "a//b/c", "a/b//c//", "a/./b/c",
                                           "x/../a/b/c"));

TEST(MakeDirTree, RelativePathsCountFromTheWorkingFolder) {
    TempDir dir;
    const auto saved = fs::current_path();
    fs::current_path(dir.path());
    MakeDirTree("rel/one");
    // The working folder is put back before the check, so later tests do not run inside the
    // temporary folder.
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_directory(dir / "rel/one"));
}

TEST(MakeDirTree, RootAndEmptyPathCreateNothing) {
    EXPECT_NO_THROW(MakeDirTree(""));
    EXPECT_NO_THROW(MakeDirTree("/"));
    EXPECT_NO_THROW(MakeDirTree("//"));
}

TEST(MakeDirTree, AFileInTheWayRaisesMakeDirError) {
    TempDir dir;
    writeFile(dir / "file", "keep");
    try {
        MakeDirTree(dir / "file/sub/deeper");
        FAIL() << "no error";
    } catch (const MakeDirError& e) {
        // The error names the first blocking entry, "file", not the whole requested path. Windows
        // words the reason differently, so only the prefix and a non-empty reason are checked
        // there.
        EXPECT_EQ(e.error(), std::errc::file_exists); // "file" exists and is not a folder
        // The reason is the system's own wording, as a message box shows it.
        const std::string prefix = "Unable to create directory " + (dir / "file") + ": ";
        if (OnWindows) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(prefix));
            EXPECT_GT(std::string(e.what()).size(), prefix.size());
        } else {
            EXPECT_EQ(e.what(), prefix + "File exists");
        }
    }
    // A path that is itself a file also raises, with or without a trailing separator, and the
    // file's content is never touched.
    EXPECT_THROW(MakeDirTree(dir / "file"), MakeDirError);
    EXPECT_THROW(MakeDirTree(dir / "file/"), MakeDirError);
    EXPECT_EQ(readFile(dir / "file"), "keep");
}

// ---- AppendLineToFile ---------------------------------------------------------------------

struct AppendCase {
    std::string before, line, after;
};

class AppendLine : public ::testing::TestWithParam<AppendCase> {};

// Every line end already in the file, lone CR or LF included, is rewritten as CR LF, and the new
// line gets one too. For example "a\rb\r" plus "new" gives "a\r\nb\r\nnew\r\n".
TEST_P(AppendLine, AddsOneLineAndWritesEveryLineWithCrLf) {
    TempDir dir;
    writeFile(dir / "log", GetParam().before);
    AppendLineToFile(dir / "log", GetParam().line);
    EXPECT_EQ(readFile(dir / "log"), GetParam().after);
}

// The table covers these cases: an empty file gets just the line; an empty line adds a bare CR LF;
// a line that contains its own CR LF keeps it; and a NUL byte in the old content survives.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendLine,
    ::testing::Values(AppendCase{"a\r\nb\r\n", "new", "a\r\nb\r\nnew\r\n"},
                      AppendCase{"a\nb", "new", "a\r\nb\r\nnew\r\n"},
                      AppendCase{"a\rb\r", "new", "a\r\nb\r\nnew\r\n"},
                      AppendCase{"", "new", "new\r\n"}, AppendCase{"a\r\n", "", "a\r\n\r\n"},
                      AppendCase{"a\r\n", "x\r\ny", "a\r\nx\r\ny\r\n"},
                      AppendCase{bytesOf({"n\0ul\r\n", 6}), "z", bytesOf({"n\0ul\r\nz\r\n", 9})}));

// The function never creates a file, writes nothing into a folder, and must not throw for an empty
// path, since an exception there would fail the test.
TEST(AppendLineToFile, MissingFileOrFolderIsLeftAlone) {
    TempDir dir;
    AppendLineToFile(dir / "missing.log", "line");
    EXPECT_FALSE(fs::exists(dir / "missing.log"));
    fs::create_directory(dir / "folder");
    AppendLineToFile(dir / "folder", "line");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    AppendLineToFile("", "line");
}

// A file that cannot be written keeps its LF ending unchanged, because the rewrite to CR LF never
// happens, and no exception escapes.
TEST(AppendLineToFile, ReadOnlyFileStaysAsItWasWithoutError) {
    TempDir dir;
    writeFile(dir / "log", "a\n");
    fs::permissions(dir / "log",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_NO_THROW(AppendLineToFile(dir / "log", "b"));
    EXPECT_EQ(readFile(dir / "log"), "a\n");
}

// ---- the POSIX rules: links, users and mode bits ------------------------------------------
#ifndef _WIN32
} // namespace
#include "support/ordinaryuser.h"

#include <sys/stat.h>
namespace {

// A link to a folder counts as an existing folder and can be built inside. A dangling link exists
// but is not a folder, so building at it raises.
TEST(MakeDirTree, LinkToAFolderCountsAsExisting) {
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    EXPECT_NO_THROW(MakeDirTree(dir / "link"));
    EXPECT_NO_THROW(MakeDirTree(dir / "link/inside"));
    EXPECT_TRUE(fs::is_directory(dir / "real/inside"));

    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_THROW(MakeDirTree(dir / "dangling"), MakeDirError);
}

TEST(MakeDirTree, FolderWithoutWritePermissionRaisesForAnOrdinaryUser) {
    TempDir dir;
    // The temporary folder is made 0755 so that the ordinary user can reach "locked", and "locked"
    // is 0555 so that this user cannot create anything in it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir / "locked");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const std::string path = dir / "locked/a/b";
    // The child's result tells the cases apart: 0 means permission_denied was raised, 2 means
    // another error, 1 means no error at all.
    const int result = runAsOrdinaryUser([&] {
        try {
            MakeDirTree(path);
        } catch (const MakeDirError& e) {
            return e.error() == std::errc::permission_denied ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    // A refused tree leaves no partial folders behind.
    EXPECT_FALSE(fs::exists(dir / "locked/a"));
}

TEST(AppendLineToFile, KeepsTheFilesPermissions) {
    TempDir dir;
    writeFile(dir / "log", "a\r\n");
    ASSERT_EQ(::chmod((dir / "log").c_str(), 0640), 0);
    AppendLineToFile(dir / "log", "b");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "log").c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits, so only the permission bits, 0640, are
    // compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

// ---- texts --------------------------------------------------------------------------------

// What the system takes for a separator: "/" on POSIX, "\\", "/" and ":" on Windows, where one
// is added as "\\".
struct TextCase {
    std::string in, added, removed;
    std::string addedOnWindows, removedOnWindows;
};

class Separators : public ::testing::TestWithParam<TextCase> {};

// At most one separator is added and at most one is removed. For example "a//" loses only one and
// becomes "a/". On Linux a backslash is an ordinary character, so "c:\\x\\" gets a "/" appended,
// while on Windows it ends in a separator already.
TEST_P(Separators, AddAndRemoveOneTrailingSeparator) {
    const TextCase& c = GetParam();
    EXPECT_EQ(AddBackslash(c.in), onSystem(c.added, c.addedOnWindows));
    EXPECT_EQ(RemoveBackslash(c.in), onSystem(c.removed, c.removedOnWindows));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Separators,
    ::testing::Values(TextCase{"", "", "", "", ""}, TextCase{"/", "/", "/", "/", "/"},
                      TextCase{"a", "a/", "a", "a\\", "a"}, TextCase{"a/", "a/", "a", "a/", "a"},
                      TextCase{"a//", "a//", "a/", "a//", "a/"},
                      TextCase{"/opt/x", "/opt/x/", "/opt/x", "/opt/x\\", "/opt/x"},
                      TextCase{"c:\\x\\", "c:\\x\\/", "c:\\x\\", "c:\\x\\", "c:\\x"},
                      // A root keeps the separator that makes it one: "C:" is the current
                      // folder of drive C, "\\?\C:" the drive's device.
                      TextCase{"C:\\", "C:\\/", "C:\\", "C:\\", "C:\\"},
                      TextCase{"C:/", "C:/", "C:", "C:/", "C:/"},
                      TextCase{"C:\\\\", "C:\\\\/", "C:\\\\", "C:\\\\", "C:\\"},
                      TextCase{"C:", "C:/", "C:", "C:\\", "C:"},
                      TextCase{"\\", "\\/", "\\", "\\", "\\"},
                      TextCase{"\\\\?\\C:\\", "\\\\?\\C:\\/", "\\\\?\\C:\\", "\\\\?\\C:\\",
                               "\\\\?\\C:\\"},
                      TextCase{"\\\\server\\share\\", "\\\\server\\share\\/", "\\\\server\\share\\",
                               "\\\\server\\share\\", "\\\\server\\share"}));

// The folders MakeDirTree makes, given which exist: never a root, never a drive's current
// folder.
struct MissingCase {
    std::string path;
    std::vector<std::string> existing;
    std::vector<std::string> onLinux, onWindows;
};

class MissingFoldersTest : public ::testing::TestWithParam<MissingCase> {};

// The exists predicate looks each folder up in the case's list. The result runs from the outermost
// missing folder to the path itself.
TEST_P(MissingFoldersTest, StopAtTheFirstFolderThatExists) {
    const MissingCase& c = GetParam();
    const auto exists = [&](const std::string& folder) {
        return std::find(c.existing.begin(), c.existing.end(), folder) != c.existing.end();
    };
    EXPECT_EQ(MissingFolders(c.path, exists), onSystem(c.onLinux, c.onWindows));
}

// On Linux a backslash is part of a name, so "C:\\a\\b\\" is a single folder that keeps its
// trailing characters. In "c:/a//", "c:" is an ordinary name that is not in the list, so it is
// made too, whereas Windows treats "c:/" as the existing root.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingFoldersTest,
    ::testing::Values(
        MissingCase{"/r/a/b/", {"/r"}, {"/r/a", "/r/a/b"}, {"/r/a", "/r/a/b"}},
        MissingCase{"C:\\a\\b\\", {"C:\\"}, {"C:\\a\\b\\"}, {"C:\\a", "C:\\a\\b"}},
        MissingCase{"C:\\", {"C:\\"}, {}, {}},
        MissingCase{"c:/a//", {"c:/"}, {"c:", "c:/a"}, {"c:/a"}},
        MissingCase{"C:a\\b", {"C:"}, {"C:a\\b"}, {"C:a", "C:a\\b"}},
        MissingCase{"\\\\server\\share\\new\\",
                    {"\\\\server\\share"},
                    {"\\\\server\\share\\new\\"},
                    {"\\\\server\\share\\new"}},
        MissingCase{"\\\\?\\C:\\new", {"\\\\?\\C:\\"}, {"\\\\?\\C:\\new"}, {"\\\\?\\C:\\new"}}));

TEST(MakeDirTree, ADriveRootCreatesNothing) {
    const std::string root = onSystem(std::string("/"), std::string("C:\\"));
    EXPECT_NO_THROW(MakeDirTree(root));
    // Called with only a path, MissingFolders checks the real file system and finds nothing to
    // make for a root.
    EXPECT_EQ(MissingFolders(root), std::vector<std::string>{});
}

struct CutCase {
    std::string text;
    std::size_t n;
    std::string left, right;
};

class Cuts : public ::testing::TestWithParam<CutCase> {};

// CutLeft drops n characters from the start and CutRight drops n from the end. An n at or beyond
// the length, such as 99 for "abcdef", gives an empty string without an error.
TEST_P(Cuts, DropCharactersAtOneEnd) {
    EXPECT_EQ(CutLeft(GetParam().text, GetParam().n), GetParam().left);
    EXPECT_EQ(CutRight(GetParam().text, GetParam().n), GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Table, Cuts,
                         ::testing::Values(CutCase{"abcdef", 0, "abcdef", "abcdef"},
                                           CutCase{"abcdef", 2, "cdef", "abcd"},
                                           CutCase{"abcdef", 6, "", ""},
                                           CutCase{"abcdef", 99, "", ""}, CutCase{"", 1, "", ""}));

// With no source set, the area is 0,0,1024,768. A source set through SetWorkAreaSource replaces
// it, and nullptr brings the headless area back for later tests.
TEST(GetWorkArea, IsTheHeadlessScreenUnlessTheWindowsSupplyOne) {
    const TRect headless = GetWorkArea();
    EXPECT_EQ((std::array{headless.Left, headless.Top, headless.Right, headless.Bottom}),
              (std::array{0, 0, 1024, 768}));
    SetWorkAreaSource([] { return TRect{5, 6, 700, 500}; });
    EXPECT_EQ(GetWorkArea().Right, 700);
    SetWorkAreaSource(nullptr);
    EXPECT_EQ(GetWorkArea().Right, 1024);
}

// ---- WaitWithMessages ---------------------------------------------------------------------

// Counts how often the wait lets the windows handle their events.
class CountingPump final : public EventPump {
  public:
    void processPendingEvents() override { ++calls; }
    bool waitSignalled(const platform::Waitable&, const std::function<bool()>&) override {
        return false;
    }
    // The counter is atomic because the stopper thread in EndsSoonAfterAStopFromElsewhere reads it
    // while the wait increments it.
    std::atomic<int> calls{0};
};

class WaitTest : public ::testing::Test {
  protected:
    // TearDown clears the global pointer, so nothing reaches this fixture's pump after the fixture
    // is gone.
    void SetUp() override { Pump = &pump; }
    void TearDown() override { Pump = nullptr; }
    static long elapsedMs(Clock::time_point start) {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }
    SharedState state;
    CountingPump pump;
};

TEST_F(WaitTest, LastsAboutTheGivenTimeAndKeepsWindowsAlive) {
    const auto start = Clock::now();
    WaitWithMessages(300);
    const long ms = elapsedMs(start);
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 2000);
    // Five or more calls within about 300 ms means events are handled repeatedly during the wait,
    // not just once at its start.
    EXPECT_GE(pump.calls, 5);
}

TEST_F(WaitTest, ReturnsAtOnceWhenStopWasRequested) {
    StopRequested = true;
    const auto start = Clock::now();
    // With the stop already set, the wait must neither sleep nor handle events.
    WaitWithMessages(10000);
    EXPECT_LT(elapsedMs(start), 100);
    EXPECT_EQ(pump.calls, 0);
}

TEST_F(WaitTest, EndsSoonAfterAStopFromElsewhere) {
    // It starts at the latest possible time, so a wait that returned before the stop was recorded
    // fails the first check.
    std::atomic<Clock::time_point> stoppedAt{Clock::time_point::max()};
    std::thread stopper([&] {
        // The windows have had their events once: the wait is under way.
        for (int i = 0; i < 2000 && pump.calls == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stoppedAt = Clock::now();
        StopRequested = true;
    });
    WaitWithMessages(20000);
    const auto returnedAt = Clock::now();
    stopper.join();
    EXPECT_GE(returnedAt, stoppedAt.load()) << "the wait ended before the stop";
    EXPECT_LT(returnedAt - stoppedAt.load(), std::chrono::milliseconds(1500));
}

// The pump's third call sets the stop. The wait must end without calling it a fourth time, so
// exactly 3 calls are expected. Pump is replaced by this local object here and still cleared by
// TearDown.
TEST_F(WaitTest, StopFromAWindowEventEndsTheWait) {
    // The stop button runs inside the event processing of the wait.
    class StoppingPump final : public EventPump {
      public:
        void processPendingEvents() override {
            if (++calls == 3) {
                StopRequested = true;
            }
        }
        bool waitSignalled(const platform::Waitable&, const std::function<bool()>&) override {
            return false;
        }
        int calls = 0;
    } stopping;
    Pump = &stopping;
    const auto start = Clock::now();
    WaitWithMessages(20000);
    EXPECT_LT(elapsedMs(start), 1500);
    EXPECT_EQ(stopping.calls, 3);
}

// Even a zero wait handles the window events once.
TEST_F(WaitTest, ZeroStillLetsTheWindowsRunOnce) {
    WaitWithMessages(0);
    EXPECT_GE(pump.calls, 1);
}

// ---- messages -----------------------------------------------------------------------------

struct MessageCase {
    int code;
    std::string text;
};

class ErrorMessages : public ::testing::TestWithParam<MessageCase> {
  protected:
    SinkFixture sinks;
};

// Each code gives exactly one "error" box. Codes outside 1 to 8, such as 0, 9 and -1, still show a
// box, with empty text.
TEST_P(ErrorMessages, ShowTheirFixedTextInAnErrorBox) {
    data_ShowError(GetParam().code);
    EXPECT_THAT(sinks.messages.boxes,
                ::testing::ElementsAre(RecordingMessages::Box{"error", GetParam().text}));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorMessages,
    ::testing::Values(MessageCase{1, "Load Error - file probably in use!"},
                      MessageCase{2, "Load Error - this is not a Tasklane file!"},
                      MessageCase{3,
                                  "Save Error - file in use, no write rights or invalid filename!"},
                      MessageCase{4, "Rename Error - file not found or in use!"},
                      MessageCase{5, "MakeDir Error - directory probably already exists!"},
                      MessageCase{6, "Delete Error - at least one file could not be deleted!"},
                      MessageCase{7, "Process not found or access denied!"},
                      MessageCase{8, "Load Error - the file is larger than 256 MiB!"},
                      MessageCase{0, ""}, MessageCase{9, ""}, MessageCase{-1, ""}));

class InfoMessages : public ::testing::Test {
  protected:
    SinkFixture sinks;
};

// Code 0 joins the WorkList lines, each ended by CR LF, so an empty line becomes a bare CR LF, and
// an empty list shows an empty box.
TEST_F(InfoMessages, ZeroShowsTheWorkListLinesEachWithCrLf) {
    *WorkList = {"Copying a", "", "b failed"};
    data_ShowInfo(0);
    WorkList->clear();
    data_ShowInfo(0);
    EXPECT_THAT(
        sinks.messages.boxes,
        ::testing::ElementsAre(RecordingMessages::Box{"info", "Copying a\r\n\r\nb failed\r\n"},
                               RecordingMessages::Box{"info", ""}));
}

// Only code 1 has a fixed info text. Other codes, such as 2 and -1, still show an info box, with
// empty text.
TEST_F(InfoMessages, OneAndUnknownCodes) {
    data_ShowInfo(1);
    data_ShowInfo(2);
    data_ShowInfo(-1);
    EXPECT_THAT(sinks.messages.boxes,
                ::testing::ElementsAre(
                    RecordingMessages::Box{"info", "Tln file type association has been created!"},
                    RecordingMessages::Box{"info", ""}, RecordingMessages::Box{"info", ""}));
}

TEST_F(InfoMessages, SharedObjectsComeFreshWithClearedEditorFlags) {
    ASSERT_NE(WorkList, nullptr);
    ASSERT_NE(FileCopier, nullptr);
    ASSERT_NE(TheClipboard, nullptr);
    // Freeing drops WorkList to null. The next data_GetMem creates an empty list and clears the
    // Modified, ItemCopied and Filling flags that were set just before it.
    data_FreeMem();
    EXPECT_EQ(WorkList, nullptr);
    Config.Modified = Config.ItemCopied = Config.Filling = true;
    data_GetMem();
    EXPECT_TRUE(WorkList->empty());
    EXPECT_FALSE(Config.Modified || Config.ItemCopied || Config.Filling);
}

} // namespace
