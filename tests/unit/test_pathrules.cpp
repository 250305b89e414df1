// The rules of paths and names that differ between the systems, each row with the answer of
// both written out: root refusals, "inside this folder", and how names and masks compare.
#include "run/copyengine.h"
#include "run/filemask.h"
#include "run/fileoperations.h"
#include "support/onsystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A row's number and its name or path in a test's name: letters and digits as they are,
// anything else as _.
std::string caseName(std::size_t row, const std::string& text) {
    std::string name = std::to_string(row) + "_";
    for (const unsigned char c : text) {
        name += std::isalnum(c) != 0 ? static_cast<char>(c) : '_';
    }
    return name;
}

// ---- root folders ------------------------------------------------------------------------

struct RootCase {
    std::string path;
    bool refusedOnLinux, refusedOnWindows;
};

class RootFolders : public ::testing::TestWithParam<RootCase> {};

// "DelTree" of the folder, and "Delete" of every name in it.
TEST_P(RootFolders, AreRefusedHoweverWritten) {
    const RootCase& c = GetParam();
    const bool refused = onSystem(c.refusedOnLinux, c.refusedOnWindows);
    EXPECT_EQ(!DelTreeRefusal(c.path).empty(), refused);
    const std::string separator = onSystem(std::string("/"), std::string("\\"));
    const bool endsInSeparator = c.path.ends_with('/') || c.path.ends_with('\\');
    const std::string everyName = endsInSeparator ? c.path + "*.*" : c.path + separator + "*.*";
    EXPECT_EQ(!DeleteRefusal(everyName).empty(), refused) << everyName;
}

// Linux refuses "C:\" and "C:\*.*" as written, as it always did; other Windows spellings are
// names of the current folder there, which do not exist.
INSTANTIATE_TEST_SUITE_P(
    Table, RootFolders,
    ::testing::Values(
        RootCase{"/", true, true}, // the current drive's root on Windows
        RootCase{"//", true, true}, RootCase{"/tmp/..", true, true}, RootCase{"C:\\", true, true},
        RootCase{"c:\\", true, true}, RootCase{"c:/", false, true}, RootCase{"C:\\\\", false, true},
        RootCase{"C:\\.", false, true}, RootCase{"C:\\windows\\..", false, true},
        RootCase{"C:/windows/../", false, true}, RootCase{"\\\\?\\C:\\", false, true},
        RootCase{"\\\\.\\c:\\", false, true}, RootCase{"\\\\server\\share\\", false, true},
        RootCase{"\\\\server\\share", false, true}, RootCase{"//server/share/", false, true},
        RootCase{"\\\\?\\UNC\\server\\share\\", false, true},
        // Wine's drive for the Linux root; any drive letter on Windows.
        RootCase{"Z:\\", false, true}, RootCase{"Q:\\", false, true},
        RootCase{"C:\\windows", false, false}, RootCase{"\\\\server\\share\\folder", false, false},
        RootCase{"\\\\?\\C:\\windows", false, false}),
    [](const auto& p) { return caseName(p.index, p.param.path); });

TEST(RootFolders, DeleteOfSomeNamesInARootIsNotRefused) {
    const std::string root = onSystem(std::string("/"), std::string("C:\\"));
    EXPECT_EQ(DeleteRefusal(root + "*.TXT"), "");
    EXPECT_EQ(DeleteRefusal(root + "*.*;*"),
              "Refused - the files of the root folder are never deleted!");
}

// ---- a folder inside another ------------------------------------------------------------

struct InsideCase {
    std::string target, source;
    bool insideOnLinux, insideOnWindows;
};

class TargetInsideSource : public ::testing::TestWithParam<InsideCase> {};

// By the texts alone here: none of these folders exists.
TEST_P(TargetInsideSource, ComparesWholeFolderNamesAsTheSystemDoes) {
    const InsideCase& c = GetParam();
    EXPECT_EQ(CopyTargetInsideSource(c.source, c.target),
              onSystem(c.insideOnLinux, c.insideOnWindows));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetInsideSource,
    ::testing::Values(InsideCase{"/nx/a/b/", "/nx/a/", true, true},
                      InsideCase{"/nx/ab/", "/nx/a/", false, false},
                      InsideCase{"/nx/a", "/nx/a/", true, true},
                      InsideCase{"C:\\Src\\Sub\\", "c:\\src\\", false, true},
                      InsideCase{"C:/src/sub/", "C:\\src\\", false, true},
                      InsideCase{"C:\\srcx\\", "C:\\src\\", false, false},
                      InsideCase{"C:\\any\\", "C:\\", false, true},
                      InsideCase{"D:\\any\\", "C:\\", false, false},
                      InsideCase{"\\\\?\\C:\\src\\a\\", "C:\\SRC\\", false, true},
                      InsideCase{"\\\\server\\share\\x\\", "\\\\SERVER\\share\\", false, true},
                      InsideCase{"\\\\server\\share2\\", "\\\\server\\share\\", false, false}));

// ---- names and masks -----------------------------------------------------------------------

struct MaskCase {
    std::string name, mask;
    bool walkOnLinux, walkOnWindows;     // "Copy" of a masked tree
    bool deleteOnLinux, deleteOnWindows; // "Delete"
};

class NameLetterCase : public ::testing::TestWithParam<MaskCase> {};

TEST_P(NameLetterCase, CountsWhereTheSystemsNamesDo) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchesWalkMask(c.name, c.mask), onSystem(c.walkOnLinux, c.walkOnWindows));
    EXPECT_EQ(MatchesMaskList(c.name, c.mask), onSystem(c.deleteOnLinux, c.deleteOnWindows));
}

// "Delete" ignores ASCII letter case everywhere; Windows also the case of other letters (É, é).
// A byte that is no UTF-8 matches only itself: 0xE9 and 0xC9 are not letters of one case.
INSTANTIATE_TEST_SUITE_P(
    Table, NameLetterCase,
    ::testing::Values(MaskCase{"b.txt", "*.TXT", false, true, true, true},
                      MaskCase{"B.TXT", "b.txt", false, true, true, true},
                      MaskCase{"b.txt", "*.txt", true, true, true, true},
                      MaskCase{"caf\xC3\xA9.txt", "CAF\xC3\x89.*", false, true, false, true},
                      MaskCase{"\xC3\x89T\xC3\x89", "\xC3\xA9t?*", false, true, false, true},
                      MaskCase{"caf\xE9.txt", "CAF\xC9.txt", false, false, false, false},
                      MaskCase{"caf\xE9.txt", "caf?.txt", true, true, true, true},
                      MaskCase{"b.txt", "a.TXT", false, false, false, false}),
    [](const auto& p) { return caseName(p.index, p.param.name + "_" + p.param.mask); });

} // namespace
