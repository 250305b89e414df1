// File work on Windows: open folders that never pass through a junction, the read-only
// attribute, deletions, renames, new folders and where the settings file goes.
#include "common/data.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "run/fileoperations.h"
#include "settings/inifile.h"
#include "settings/registry.h"
#include "support/sharedstate.h"
#include "support/win32tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

namespace {

// Turns a listing into sorted names, with "/" after a folder and "@" after a link, so a test can
// compare it against a fixed list whatever order the system gave. Example: entries sub (Directory)
// and a.txt give {"a.txt", "sub/"}.
std::vector<std::string> namesOf(const std::vector<platform::DirEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        // A junction is reported as a Symlink, which is why the Win32Junction tests expect
        // "link@".
        names.push_back(entry.name + (entry.type == platform::EntryType::Directory ? "/"
                                      : entry.type == platform::EntryType::Symlink ? "@"
                                                                                   : ""));
    }
    // The sort is by byte, so "caf\xC3..." falls between "a.txt" and "locked.txt", and capitals
    // come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

// "café €": two and three bytes of UTF-8.
const std::string Utf8 = "caf\xC3\xA9 \xE2\x82\xAC";

// ---- the open folder -------------------------------------------------------------------

TEST(Win32Directory, ListsAndChangesItsEntriesByName) {
    // A fresh tree holds no names; the rename-of-a-missing-file test relies on that.
    Win32Tree tree;
    tree.folder("top\\sub");
    tree.file("top\\a.txt", "a");
    tree.file("top\\" + Utf8 + ".txt", "u");
    tree.file("top\\locked.txt", "l");
    // The read-only file lets the test show that removeEntry fails until makeEntryWritable clears
    // the attribute.
    tree.setReadOnly("top\\locked.txt");

    // On failure the folder keeps an error_code, whose message is printed with the failed
    // assertion.
    const platform::Directory top = platform::Directory::open(tree / "top");
    ASSERT_TRUE(top.isOpen()) << top.error().message();
    std::vector<platform::DirEntry> entries;
    // entries fills the vector given. The second call must leave exactly four names, not eight, so
    // each listing replaces what the vector held before.
    ASSERT_TRUE(top.entries(entries));
    EXPECT_THAT(namesOf(entries), ElementsAre("a.txt", Utf8 + ".txt", "locked.txt", "sub/"));
    // A second listing starts again from the first entry.
    ASSERT_TRUE(top.entries(entries));
    EXPECT_EQ(entries.size(), 4u);

    EXPECT_TRUE(top.entryIsReadOnly("locked.txt"));
    EXPECT_FALSE(top.entryIsReadOnly("a.txt"));
    EXPECT_FALSE(top.removeSubfolder("a.txt"));  // a file is no subfolder
    EXPECT_FALSE(top.removeEntry("sub"));        // nor a folder a plain entry
    EXPECT_FALSE(top.removeEntry("locked.txt")); // the system keeps a read-only file
    // The attribute is cleared through the open folder, and the tree's own check shows the change
    // reached the disk.
    EXPECT_TRUE(top.makeEntryWritable("locked.txt"));
    EXPECT_FALSE(tree.isReadOnly("top\\locked.txt"));
    EXPECT_TRUE(top.removeEntry("locked.txt"));
    EXPECT_TRUE(top.removeEntry(Utf8 + ".txt"));

    // makeSubfolder reports through an error_code: empty when the folder was made, and file_exists
    // when the name is already taken, by a folder or by a file.
    EXPECT_EQ(top.makeSubfolder("new"), std::error_code());
    EXPECT_EQ(top.makeSubfolder("new"), std::errc::file_exists);
    EXPECT_EQ(top.makeSubfolder("a.txt"), std::errc::file_exists);
    // The file is written by the tree, not through top, so "new" is no longer empty when
    // removeSubfolder is asked to take it.
    tree.file("top\\new\\inside.txt", "i");
    EXPECT_FALSE(top.removeSubfolder("new")); // not empty
    EXPECT_EQ(tree.names("top"), (std::vector<std::string>{"a.txt", "new/", "sub/"}));
    // sub is empty, so it can go.
    EXPECT_TRUE(top.removeSubfolder("sub"));
    EXPECT_EQ(tree.names("top"), (std::vector<std::string>{"a.txt", "new/"}));
}

// Volume serial number and file index tell folders apart, whatever the path's spelling.
TEST(Win32Directory, IdentityIsTheFolderNotItsSpelling) {
    Win32Tree tree;
    tree.folder("Top\\Sub");
    const platform::Directory top = platform::Directory::open(tree / "Top");
    // The same folder, spelled with other capitals, forward slashes and a trailing slash, must
    // give the same identity as top.
    const platform::Directory other = platform::Directory::open(tree.path() + "/top/");
    const platform::Directory sub = top.openChild("Sub");
    ASSERT_TRUE(top.isOpen() && other.isOpen() && sub.isOpen());
    // A default-made Identity stands for no folder, so an open folder must never equal it.
    EXPECT_NE(top.identity(), platform::Directory::Identity{});
    EXPECT_EQ(top.identity(), other.identity());
    EXPECT_NE(top.identity(), sub.identity());
    // openParent goes back up from sub to a folder equal to top.
    EXPECT_EQ(sub.openParent().identity(), top.identity());
    EXPECT_EQ(top.openChild("sub").identity(), sub.identity()); // names ignore letter case

    tree.file("Top\\plain.txt", "");
    // openChild refuses a file and reports it as not_a_directory; for a missing name only the
    // failure is checked.
    EXPECT_FALSE(top.openChild("plain.txt").isOpen());
    EXPECT_EQ(top.openChild("plain.txt").error(), std::errc::not_a_directory);
    EXPECT_FALSE(top.openChild("missing").isOpen());
    EXPECT_FALSE(platform::Directory::open(tree / "missing").isOpen());
}

// A junction inside a tree: listed as a link, never opened as a folder of the tree, removed as
// itself while the folder it leads to keeps everything.
class Win32Junction : public ::testing::Test {
  protected:
    // The layout is outside\precious.txt plus tree\sub\a.txt and tree\link, where the link is a
    // junction to outside. junction returns a reason, which is empty on success; any reason skips
    // the test.
    void SetUp() override {
        tree.folder("outside");
        tree.file("outside\\precious.txt", "keep");
        tree.folder("tree\\sub");
        tree.file("tree\\sub\\a.txt", "a");
        const std::string why = tree.junction("tree\\link", tree / "outside");
        if (!why.empty()) {
            GTEST_SKIP() << "no junction can be made on this system (" << why
                         << "): the reparse-point rules are not tested here";
        }
    }
    // Each test gets a new tree from SetUp.
    Win32Tree tree;
};

TEST_F(Win32Junction, IsAnEntryNeverAFolderOfTheWalk) {
    const platform::Directory folder = platform::Directory::open(tree / "tree");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(folder.entries(entries));
    EXPECT_THAT(namesOf(entries), ElementsAre("link@", "sub/"));
    // The folder lists the junction but will not open it as a child.
    EXPECT_FALSE(folder.openChild("link").isOpen());
    // With false as the second argument, open refuses a path that ends in the junction; with true
    // it opens it.
    EXPECT_FALSE(platform::Directory::open(tree / "tree\\link", false).isOpen());
    EXPECT_TRUE(platform::Directory::open(tree / "tree\\link", true).isOpen());
    // removeSubfolder refuses the junction, while removeEntry removes the link itself.
    // precious.txt behind it must still read "keep".
    EXPECT_FALSE(folder.removeSubfolder("link"));
    EXPECT_TRUE(folder.removeEntry("link"));
    EXPECT_EQ(tree.names("tree"), std::vector<std::string>{"sub/"});
    EXPECT_EQ(tree.read("outside\\precious.txt"), "keep");
}

TEST_F(Win32Junction, DelTreeRemovesTheLinkAndKeepsItsTarget) {
    // The walk deletes tree, including sub and the link, but never enters the link. Only outside
    // is left at the top.
    EXPECT_TRUE(DeleteFolderTree(tree / "tree"));
    EXPECT_EQ(tree.names(), std::vector<std::string>{"outside/"});
    EXPECT_EQ(tree.read("outside\\precious.txt"), "keep");
}

TEST_F(Win32Junction, DelTreeOfTheJunctionItselfFails) {
    // DeleteFolderTree refuses a junction given as its root and leaves the target alone.
    EXPECT_FALSE(DeleteFolderTree(tree / "tree\\link"));
    EXPECT_EQ(tree.read("outside\\precious.txt"), "keep");
}

// ---- Delete, DelTree, Rename, MakeDir ----------------------------------------------------

class Win32FileOperations : public SharedState, public ::testing::Test {
  protected:
    // Every test gets its own empty tree. Messages from the operations go into WorkList, which the
    // tests read.
    Win32Tree tree;
};

TEST_F(Win32FileOperations, DeleteByMaskIgnoresCaseAndKeepsReadOnlyFiles) {
    // A folder whose name matches the mask is counted as a failure, not as a deleted entry.
    tree.folder("d\\sub.txt");
    tree.file("d\\a.txt", "a");
    tree.file("d\\B.TXT", "b");
    tree.file("d\\" + Utf8 + ".txt", "u");
    tree.file("d\\keep.log", "k");
    tree.file("d\\locked.txt", "l");
    tree.setReadOnly("d\\locked.txt");
    // "*.txt" matches B.TXT too, because the mask ignores case. The result is false because two
    // matches could not be deleted.
    EXPECT_FALSE(DeleteFiles(tree / "d\\*.txt"));
    const std::string d = tree / "d\\";
    // One line is reported for each matched entry. The order is not fixed, so the lines are
    // compared unordered.
    EXPECT_THAT(*WorkList,
                UnorderedElementsAre(d + "a.txt deleted.", d + "B.TXT deleted.",
                                     d + Utf8 + ".txt deleted.",
                                     "Failed to delete " + d + "locked.txt - file probably in use!",
                                     "Failed to delete " + d + "sub.txt - file probably in use!"));
    // keep.log did not match the mask, and the read-only file still holds its content.
    EXPECT_EQ(tree.names("d"), (std::vector<std::string>{"keep.log", "locked.txt", "sub.txt/"}));
    EXPECT_EQ(tree.read("d\\locked.txt"), "l");
}

TEST_F(Win32FileOperations, DelTreeRemovesAReadOnlyTree) {
    tree.folder("t\\ro\\deeper");
    tree.file("t\\a.txt", "a");
    tree.file("t\\ro\\b.txt", "b");
    tree.file("t\\ro\\deeper\\" + Utf8, "c");
    // The attribute is set on files and on folders, t included. The UTF-8 name is set on its own
    // because this list holds const char*.
    for (const char* name : {"t\\a.txt", "t\\ro\\b.txt", "t\\ro\\deeper", "t\\ro", "t"}) {
        tree.setReadOnly(name);
    }
    tree.setReadOnly("t\\ro\\deeper\\" + Utf8);
    tree.file("kept.txt", "k");
    // The trailing backslash on the root is accepted, and kept.txt beside the tree stays.
    EXPECT_TRUE(DeleteFolderTree(tree / "t\\"));
    EXPECT_EQ(tree.names(), std::vector<std::string>{"kept.txt"});
}

TEST_F(Win32FileOperations, DelTreeOfMissingFolderFails) {
    // A missing root fails, and so does a plain file given as the root; the file is left as it
    // was.
    EXPECT_FALSE(DeleteFolderTree(tree / "missing"));
    tree.file("plain.txt", "p");
    EXPECT_FALSE(DeleteFolderTree(tree / "plain.txt"));
    EXPECT_EQ(tree.read("plain.txt"), "p");
}

// Rename never replaces: the system's own refusal (MoveFileExW without
// MOVEFILE_REPLACE_EXISTING) and the program's check agree.
struct RenameCase {
    const char* name;
    // Each case runs in a new tree, so from and to are names relative to a fresh set of a.txt,
    // b.txt and dir.
    std::string from, to; // names in the test's folder, which holds a.txt, b.txt and dir
    std::error_code error;
    // The expected names after the rename, sorted, with "/" after folders.
    std::vector<std::string> after; // the folder's names afterwards
};
// gtest prints a case by its name field instead of its raw bytes.
void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32Rename : public Win32FileOperations, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Win32Rename, MovesButNeverReplaces) {
    const RenameCase& c = GetParam();
    tree.file("a.txt", "alpha");
    tree.file("b.txt", "beta");
    tree.folder("dir");
    // RenameFile returns an error_code, which is compared with the case's expected result.
    EXPECT_EQ(RenameFile(tree / c.from, tree / c.to), c.error);
    EXPECT_EQ(tree.names(), c.after);
    // "beta" must survive, either at b.txt or moved to dir\b.txt. A rename that replaced b.txt
    // would lose it.
    EXPECT_EQ(tree.read(tree.exists("b.txt") ? "b.txt" : "dir\\b.txt"), "beta");
}

// An empty error_code means the rename succeeded.
const std::error_code Renamed{};

// Each case is named after its name field in the test output.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32Rename,
    ::testing::Values(
        RenameCase{"ToANewName", "a.txt", "c.txt", Renamed, {"b.txt", "c.txt", "dir/"}},
        RenameCase{"ToAUtf8Name", "a.txt", Utf8, Renamed, {"b.txt", Utf8, "dir/"}},
        RenameCase{"IntoAFolder", "b.txt", "dir\\b.txt", Renamed, {"a.txt", "dir/"}},
        RenameCase{"AFolder", "dir", "Folder", Renamed, {"Folder/", "a.txt", "b.txt"}},
        RenameCase{"OntoAnExistingFile",
                   "a.txt",
                   "b.txt",
                   std::make_error_code(std::errc::file_exists),
                   {"a.txt", "b.txt", "dir/"}},
        RenameCase{"OntoAnExistingFileSpelledInCapitals",
                   "a.txt",
                   "B.TXT",
                   std::make_error_code(std::errc::file_exists),
                   {"a.txt", "b.txt", "dir/"}},
        RenameCase{"OntoAFolder",
                   "a.txt",
                   "dir",
                   std::make_error_code(std::errc::file_exists),
                   {"a.txt", "b.txt", "dir/"}},
        // The same entry with other capitals: nothing is replaced, the new spelling is taken
        // (Windows renames in one step; Wine reports success and keeps the old spelling, so the
        // program checks the stored name and goes through a temporary name).
        RenameCase{"OnlyTheLetterCase", "a.txt", "A.txt", Renamed, {"A.txt", "b.txt", "dir/"}},
        RenameCase{"OnlyTheLetterCaseOfAFolder", "dir", "DIR", Renamed, {"DIR/", "a.txt", "b.txt"}},
        RenameCase{"ToTheSameName",
                   "a.txt",
                   "a.txt",
                   std::make_error_code(std::errc::file_exists),
                   {"a.txt", "b.txt", "dir/"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Win32FileOperations, RenameOfAMissingFileFailsAndMakesNothing) {
    // Only a non-empty error is required, and no target may appear.
    EXPECT_NE(RenameFile(tree / "missing.txt", tree / "new.txt"), std::error_code());
    EXPECT_TRUE(tree.names().empty());
}

TEST_F(Win32FileOperations, MakeDirMakesTheWholePathWithEitherSeparator) {
    // "\" and "/" are mixed, and all four levels are made, the UTF-8 one included.
    EXPECT_TRUE(MakeDir(tree / "one\\two/" + Utf8 + "\\four"));
    EXPECT_EQ(tree.names("one\\two\\" + Utf8), std::vector<std::string>{"four/"});
    EXPECT_TRUE(MakeDir(tree / "one\\two")); // an existing folder is no failure
    tree.file("one\\file", "f");
    // A path that runs through a file fails, and the file keeps its content.
    EXPECT_FALSE(MakeDir(tree / "one\\file\\below"));
    EXPECT_EQ(tree.read("one\\file"), "f");
}

// ---- where the settings go ---------------------------------------------------------------

struct SettingsPlaceCase {
    const char* name;
    // Chooses where the program folder is made, and with it where the settings file is expected.
    bool underProgramFiles; // else in a folder of the user's own
};
void PrintTo(const SettingsPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32SettingsPlace : public SharedState, public ::testing::TestWithParam<SettingsPlaceCase> {
  protected:
    // The destructor restores ProgramDir and closes the settings with Reg_Close. It removes the
    // Program Files folder only if this case made one, and RemoveDirectoryW removes it only while
    // it is empty.
    ~Win32SettingsPlace() override {
        ProgramDir = savedProgramDir;
        Reg_Close();
        if (!programFilesCopy.empty()) {
            ::RemoveDirectoryW(wideOf(programFilesCopy).c_str());
        }
    }
    // Captured when the fixture is built, before the test changes ProgramDir.
    std::string savedProgramDir = ProgramDir;
    // Stays empty in the UnpackedCopy case, so the destructor has nothing to remove there.
    std::string programFilesCopy;
    Win32Tree tree;
};

// Beside the program for a copy unpacked in a folder of the user's own; in the roaming
// application data (%APPDATA%\Tasklane\Tasklane.ini) for one under Program Files.
TEST_P(Win32SettingsPlace, BesideTheProgramOrInTheApplicationData) {
    // The default case expects Tasklane.ini beside the program, in a folder inside the tree.
    std::string folder = tree / "unpacked";
    std::string expected = tree / "unpacked\\Tasklane.ini";
    if (GetParam().underProgramFiles) {
        const char* programFiles = std::getenv("ProgramFiles");
        const char* appData = std::getenv("APPDATA");
        ASSERT_TRUE(programFiles != nullptr && appData != nullptr);
        // The process id keeps the folder names of test processes running at the same time apart.
        folder = programFilesCopy = std::string(programFiles) + "\\Tasklane test " +
                                    std::to_string(::GetCurrentProcessId());
        expected = std::string(appData) + "\\Tasklane\\Tasklane.ini";
    }
    // The folder must not exist yet: CreateDirectoryW fails on an existing folder.
    ASSERT_TRUE(::CreateDirectoryW(wideOf(folder).c_str(), nullptr));
    // ProgramDir ends in a backslash, the form the other code joins names onto.
    ProgramDir = folder + "\\";
    // Reg_init picks the place of the settings file from ProgramDir, and SettingsFile then reports
    // it.
    Reg_init();
    ASSERT_NE(SettingsFile(), nullptr);
    EXPECT_EQ(SettingsFile()->path(), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, Win32SettingsPlace,
                         ::testing::Values(SettingsPlaceCase{"UnpackedCopy", false},
                                           SettingsPlaceCase{"UnderProgramFiles", true}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
