/*
 * Tests the Copy item of the runner and the engine behind it, for single files and for mask walks.
 * A CopyItem fixture turns messages and progress on, creates a recording progress window and calls
 * ExecuteItem. Each test then compares the global WorkList (one result line per file) and the
 * window's lines with expected lists in which "@" stands for the temporary folder and is expanded
 * by at(). Table-driven suites cover single files, mask walks and glob matching. Edge cases cover
 * recursion, links, refreshed copies, and failures seen as an ordinary user, which run in a forked
 * child that reports back through a pipe.
 */
#include "common/textlines.h"
#include "common/utilities.h"
#include "copy/copytestsupport.h"
#include "platform/filecopy.h"
#include "platform/platform.h"
#include "run/copyengine.h"
#include "run/runner.h"
#include "settings/config.h"
#include "support/currentfolder.h"
#include "support/ordinaryuser.h"
#include "support/recordingsinks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

namespace {

// Replaces every "@" with the temporary folder.
std::string at(const std::string& text, const std::string& root) {
    // Each character is copied unless it is '@'. For example, "@/a.txt" with root "/tmp/x" becomes
    // "/tmp/x/a.txt", and text without '@' comes back unchanged.
    std::string out;
    for (const char c : text) {
        if (c == '@') {
            out += root;
        } else {
            out += c;
        }
    }
    return out;
}

// Expands each line in turn and keeps the list's order, which the ordered ElementsAreArray
// comparisons rely on.
std::vector<std::string> at(const std::vector<std::string>& lines, const std::string& root) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        out.push_back(at(line, root));
    }
    return out;
}

// One "Copy" item run through the runner, with a progress window that records its lines.
class CopyItem : public SinkFixture {
  public:
    // ShowMess and ShowProgress are global settings; both are turned on so every message line
    // reaches the window, which is created before any run so the first line is recorded.
    CopyItem() {
        Config.ShowMess = true;
        Config.ShowProgress = true;
        progress.create();
    }
    // Runs one Copy item with the source as its file name and the target as its parameter, and
    // returns whether the item succeeded.
    bool run(const std::string& source, const std::string& target) {
        return ExecuteItem("Copy", source, "", target, "Normal", false, false, false);
    }
    // Returns a copy of the global WorkList, so later runs do not change what the caller holds.
    std::vector<std::string> workList() const { return *WorkList; }
};

// ---- single files ----------------------------------------------------------------------

struct SingleCase {
    const char* name;
    // Builds the files a case needs inside the temporary folder; it is null when the case needs
    // none.
    std::function<void(const std::string&)> prepare;
    std::string source, target;
    bool succeeds;
    // Holds one line per file, "copied" or "failed to copy"; it is empty when the runner refuses
    // the item before any copy.
    std::vector<std::string> workList;
    std::vector<std::string> lines; // every line of the progress window, in order
    std::string targetAfter;        // expected contents of the target ("" = not checked)
};

void sourceFile(const std::string& d) {
    writeFile(d + "/a.txt", "alpha");
}

// A failing case ends its window lines with "Execution failed :" followed by source and target,
// while WorkList keeps only the per-file line; the runner's refusals add neither.
const SingleCase singleCases[] = {
    {"Plain",
     sourceFile,
     "@/a.txt",
     "@/b.txt",
     true,
     {"@/a.txt ... copied."},
     {"Copying @/a.txt to @/b.txt...", "@/a.txt ... copied."},
     "alpha"},
    {"OverwritesWithoutAsking",
     [](const std::string& d) {
         sourceFile(d);
         // The target already exists with a longer text, and the case expects exactly "alpha"
         // afterwards, with no tail of the old content.
         writeFile(d + "/b.txt", "an older and longer text");
     },
     "@/a.txt",
     "@/b.txt",
     true,
     {"@/a.txt ... copied."},
     {"Copying @/a.txt to @/b.txt...", "@/a.txt ... copied."},
     "alpha"},
    {"EmptyFile",
     [](const std::string& d) { writeFile(d + "/a.txt", ""); },
     "@/a.txt",
     "@/b.txt",
     true,
     {"@/a.txt ... copied."},
     {"Copying @/a.txt to @/b.txt...", "@/a.txt ... copied."},
     ""},
    {"CreatesMissingFolders",
     sourceFile,
     "@/a.txt",
     "@/new/sub/b.txt",
     true,
     {"@/a.txt ... copied."},
     {"Copying @/a.txt to @/new/sub/b.txt...", "Creating Directory @/new/sub/...",
      "@/a.txt ... copied."},
     "alpha"},
    {"FolderCannotBeMade",
     [](const std::string& d) {
         sourceFile(d);
         // A plain file stands where a folder of the target path must go, so making @/file/sub
         // fails with the MakeDir error.
         writeFile(d + "/file", "");
     },
     "@/a.txt",
     "@/file/sub/b.txt",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/file/sub/b.txt...", "Creating Directory @/file/sub/...",
      "MakeDir error!", "Error on creating @/file/sub/b.txt", "failed to copy: @/a.txt",
      "Execution failed :@/a.txt -> @/file/sub/b.txt"},
     ""},
    {"TargetIsAFolder",
     [](const std::string& d) {
         sourceFile(d);
         // The target names an existing folder, so the runner adds a separator and the copy fails
         // on creating "@/dir/" instead of copying into it.
         makeFolder(d + "/dir");
     },
     "@/a.txt",
     "@/dir",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/dir...", "Error on creating @/dir/", "failed to copy: @/a.txt",
      "Execution failed :@/a.txt -> @/dir/"},
     ""},
    {"MissingSource",
     nullptr,
     "@/none.txt",
     "@/b.txt",
     false,
     {"failed to copy: @/none.txt"},
     {"Copying @/none.txt to @/b.txt...",
      "@/none.txt missing or corrupted or opened for exclusive use", "failed to copy: @/none.txt",
      "Execution failed :@/none.txt -> @/b.txt"},
     ""},
    // A file whose own name holds a "?" is copied by that name, not taken for a mask.
    {"QuestionMarkInAFileName",
     [](const std::string& d) { writeFile(d + "/what?.txt", "q"); },
     "@/what?.txt",
     "@/b.txt",
     true,
     {"@/what?.txt ... copied."},
     {"Copying @/what?.txt to @/b.txt...", "@/what?.txt ... copied."},
     "q"},
    {"SameName",
     sourceFile,
     "@/a.txt",
     "@/a.txt",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/a.txt...", "Error! I can't copy @/a.txt on itself",
      "failed to copy: @/a.txt", "Execution failed :@/a.txt -> @/a.txt"},
     "alpha"},
    {"HardLinkIsTheSameFile",
     [](const std::string& d) {
         // hard.txt becomes a second name of a.txt, so the engine sees one file, refuses, and the
         // content stays "alpha".
         sourceFile(d);
         ::link((d + "/a.txt").c_str(), (d + "/hard.txt").c_str());
     },
     "@/a.txt",
     "@/hard.txt",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/hard.txt...", "Error! I can't copy @/a.txt on itself",
      "failed to copy: @/a.txt", "Execution failed :@/a.txt -> @/hard.txt"},
     "alpha"},
    {"SymlinkIsTheSameFile",
     [](const std::string& d) {
         // link.txt is a relative link to a.txt in the same folder; the engine treats it as the
         // same file, as for a hard link.
         sourceFile(d);
         ::symlink("a.txt", (d + "/link.txt").c_str());
     },
     "@/a.txt",
     "@/link.txt",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/link.txt...", "Error! I can't copy @/a.txt on itself",
      "failed to copy: @/a.txt", "Execution failed :@/a.txt -> @/link.txt"},
     "alpha"},
    {"DotPathIsTheSameFile",
     sourceFile,
     "@/./a.txt",
     "@/a.txt",
     false,
     {"failed to copy: @/./a.txt"},
     {"Copying @/./a.txt to @/a.txt...", "Error! I can't copy @/./a.txt on itself",
      "failed to copy: @/./a.txt", "Execution failed :@/./a.txt -> @/a.txt"},
     "alpha"},
    {"ReadOnlyTarget",
     [](const std::string& d) {
         sourceFile(d);
         // ro.txt is made read-only next, so creating it fails and its content "keep" is checked
         // to survive.
         writeFile(d + "/ro.txt", "keep");
         ::chmod((d + "/ro.txt").c_str(), 0444);
     },
     "@/a.txt",
     "@/ro.txt",
     false,
     {"failed to copy: @/a.txt"},
     {"Copying @/a.txt to @/ro.txt...", "Error on creating @/ro.txt", "failed to copy: @/a.txt",
      "Execution failed :@/a.txt -> @/ro.txt"},
     "keep"},
    // Only a counted failure fails the item, never a word in a path.
    {"FailedInTheName",
     [](const std::string& d) { writeFile(d + "/failed.txt", "f"); },
     "@/failed.txt",
     "@/failed-too.txt",
     true,
     {"@/failed.txt ... copied."},
     {"Copying @/failed.txt to @/failed-too.txt...", "@/failed.txt ... copied."},
     "f"},
    // The runner refuses empty names before the engine sees them.
    {"NoSourceName",
     nullptr,
     "",
     "@/b.txt",
     false,
     {},
     {"Copying  to @/b.txt...", "Refused - no source named, nothing copied!"},
     ""},
    {"NoTargetName",
     sourceFile,
     "@/a.txt",
     "",
     false,
     {},
     {"Copying @/a.txt to ...", "Refused - no target named, nothing copied!"},
     ""},
};

// Combines the recording CopyItem with the case parameter; the TempDir member gives each case a
// fresh folder.
class SingleFileCopy : public CopyItem, public ::testing::TestWithParam<SingleCase> {
  protected:
    TempDir dir;
};

TEST_P(SingleFileCopy, LinesResultAndFiles) {
    const SingleCase& c = GetParam();
    if (c.prepare) {
        c.prepare(dir.path());
    }
    // The source is read before the run so the test can show the copy never alters it, the
    // same-file cases included.
    const std::string before = readFile(at(c.source, dir.path()));
    const bool result = run(at(c.source, dir.path()), at(c.target, dir.path()));

    EXPECT_EQ(result, c.succeeds);
    EXPECT_THAT(workList(), ElementsAreArray(at(c.workList, dir.path())));
    EXPECT_THAT(progress.lines, ElementsAreArray(at(c.lines, dir.path())));
    if (!c.source.empty()) {
        EXPECT_EQ(readFile(at(c.source, dir.path())), before) << "the source changed";
    }
    // targetAfter is compared for every success, the empty-file case included; for a failure it is
    // checked only when set, as for a same-file or read-only target that must keep its old
    // content.
    if (c.succeeds && !c.target.empty()) {
        EXPECT_EQ(readFile(at(c.target, dir.path())), c.targetAfter);
    } else if (!c.targetAfter.empty()) {
        EXPECT_EQ(readFile(at(c.target, dir.path())), c.targetAfter);
    }
    // No leftovers may remain in the folder after any case, failed ones included.
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// Names each instance after its case, so a failure shows which table row it came from.
INSTANTIATE_TEST_SUITE_P(Cases, SingleFileCopy, ::testing::ValuesIn(singleCases),
                         [](const auto& p) { return std::string(p.param.name); });

// With messages off only the result line of a single file reaches the window.
TEST(SingleFileCopyQuiet, OnlyTheResultLineWithMessagesOff) {
    CopyItem item;
    TempDir dir;
    // Config is shared by every later test, so ShowMess is set back right after the run.
    Config.ShowMess = false;
    EXPECT_FALSE(item.run(dir / "none", dir / "b"));
    Config.ShowMess = true;
    EXPECT_THAT(item.progress.lines, ElementsAreArray({"failed to copy: " + dir / "none"}));
}

// Given straight to the engine, an empty or blank name fails the copy too.
TEST(SingleFileCopyNames, MissingNamesFail) {
    CopyItem item;
    TempDir dir;
    sourceFile(dir.path());
    // With the temporary folder as the working folder, any file a blank name created would show up
    // in the final tree check.
    const CurrentFolder inside(dir.path());
    for (const auto& [source, target, line] :
         {std::tuple{std::string(), dir / "b.txt", "I can't copy, Source File name missing"},
          std::tuple{std::string(" \t"), dir / "b.txt", "I can't copy, Source File name missing"},
          std::tuple{dir / "a.txt", std::string(), "I can't copy, Target File name missing"},
          std::tuple{dir / "a.txt", std::string(" "), "I can't copy, Target File name missing"}}) {
        item.progress.lines.clear();
        // io_CopyFile is called directly, so no runner refusal stands in front of it and the
        // engine's own check of empty and whitespace-only names must fail the copy.
        EXPECT_FALSE(io_CopyFile(source, target, true)) << "[" << source << "] [" << target << "]";
        EXPECT_THAT(item.progress.lines, ElementsAreArray({line}));
    }
    EXPECT_EQ(treeOf(dir.path()), std::vector<std::string>{"a.txt"});
}

// A file of 2 GiB and more goes through the item like any other.
TEST(SingleFileCopyLarge, PastTwoGiB) {
    CopyItem item;
    TempDir dir;
    // 2 << 30 is 2 GiB; adding 4097 puts the size past the 32-bit signed limit and off any
    // multiple of 4096.
    const off_t size = (off_t{2} << 30) + 4097;
    const std::string tail = patternBytes(5000, 2);
    {
        // ftruncate makes a sparse file of the full size, so only the 5000-byte tail written at
        // its end takes disk space.
        const int fd = ::open((dir / "big").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    EXPECT_TRUE(item.run(dir / "big", dir / "copy"));
    EXPECT_THAT(item.workList(), ElementsAreArray({dir / "big" + " ... copied."}));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    const int fd = ::open((dir / "copy").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string copied(tail.size(), '\0');
    EXPECT_EQ(::pread(fd, copied.data(), copied.size(), size - off_t(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
    // Only the written tail is compared; everything before it was never written.
    EXPECT_EQ(copied, tail);
}

// ---- mask walks ------------------------------------------------------------------------

// src/ a.txt b.log noext .hidden  sub.txt/{in.txt in.log}  plain/{p.txt}  empty/
void sourceTree(const std::string& d) {
    // sub.txt is a folder whose name matches *.txt, and empty is a folder with no files; these
    // decide which folders a mask walk enters.
    makeFolder(d + "/src");
    writeFile(d + "/src/a.txt", "a");
    writeFile(d + "/src/b.log", "b");
    writeFile(d + "/src/noext", "n");
    writeFile(d + "/src/.hidden", "h");
    makeFolder(d + "/src/sub.txt");
    writeFile(d + "/src/sub.txt/in.txt", "i");
    writeFile(d + "/src/sub.txt/in.log", "l");
    makeFolder(d + "/src/plain");
    writeFile(d + "/src/plain/p.txt", "p");
    makeFolder(d + "/src/empty");
}

// These are all seven files, the hidden one included; empty/ holds no file and so adds no line.
const std::vector<std::string> everyFile = {
    "@/src/a.txt ... copied.",          "@/src/b.log ... copied.",
    "@/src/noext ... copied.",          "@/src/.hidden ... copied.",
    "@/src/sub.txt/in.txt ... copied.", "@/src/sub.txt/in.log ... copied.",
    "@/src/plain/p.txt ... copied."};
// Folders appear with a trailing "/", in sorted order; empty/ is copied as a folder even though no
// file line names it.
const std::vector<std::string> wholeTree = {
    ".hidden", "a.txt",       "b.log",    "empty/",         "noext",
    "plain/",  "plain/p.txt", "sub.txt/", "sub.txt/in.log", "sub.txt/in.txt"};

struct WalkCase {
    const char* name;
    std::string source, target;
    std::vector<std::string> workList; // in any order
    std::vector<std::string> tree;     // of @/dst afterwards; empty = @/dst does not exist
    // Runs after sourceTree, for cases that need @/dst to exist beforehand.
    std::function<void(const std::string&)> prepare = nullptr;
};

// "Star" and "StarDotStar" copy the same tree, including noext and plain/, whose names have no
// dot.
const WalkCase walkCases[] = {
    {"Star", "@/src/*", "@/dst/", everyFile, wholeTree},
    {"StarDotStar", "@/src/*.*", "@/dst/", everyFile, wholeTree},
    // Folders are walked only when their names match too.
    {"TxtOnly",
     "@/src/*.txt",
     "@/dst/",
     {"@/src/a.txt ... copied.", "@/src/sub.txt/in.txt ... copied."},
     {"a.txt", "sub.txt/", "sub.txt/in.txt"}},
    // Names are compared as written, letter case included.
    {"LetterCaseCounts", "@/src/*.TXT", "@/dst/", {}, {}},
    {"NothingMatches", "@/src/*.doc", "@/dst/", {}, {}},
    {"NoSourceFolder", "@/nowhere/*", "@/dst/", {}, {}},
    // The runner adds the separator to an existing folder.
    {"ExistingFolderWithoutSeparator",
     "@/src/*.log",
     "@/dst",
     {"@/src/b.log ... copied."},
     {"b.log"},
     [](const std::string& d) { makeFolder(d + "/dst"); }},
    // Otherwise the folder part of the target is where the files go.
    {"TargetFolderPartOnly",
     "@/src/*.log",
     "@/dst/ignored",
     {"@/src/b.log ... copied."},
     {"b.log"}},
};

class MaskCopy : public CopyItem, public ::testing::TestWithParam<WalkCase> {
  protected:
    TempDir dir;
};

TEST_P(MaskCopy, CopiesWhatMatches) {
    const WalkCase& c = GetParam();
    sourceTree(dir.path());
    if (c.prepare) {
        c.prepare(dir.path());
    }
    // The target's folder part is taken before the run, because afterwards it exists; its text is
    // reused in the expected "Creating Directory" line.
    const std::string targetFolder = platform::folderPart(at(c.target, dir.path()));
    const bool makesFolder = !platform::isDirectory(targetFolder);
    // Every walk case succeeds, including those where nothing matches or the source folder is
    // missing.
    EXPECT_TRUE(run(at(c.source, dir.path()), at(c.target, dir.path())));
    EXPECT_THAT(workList(), UnorderedElementsAreArray(at(c.workList, dir.path())));
    ASSERT_FALSE(progress.lines.empty());
    EXPECT_EQ(progress.lines.front(),
              at("Copying " + c.source + " to " + c.target + "...", dir.path()));
    // After the first "Copying" line, the per-file lines follow the walk's order, so the rest is
    // compared in any order.
    const std::vector<std::string> memo(progress.lines.begin() + 1, progress.lines.end());
    std::vector<std::string> expectedMemo = at(c.workList, dir.path());
    // A "Creating Directory" line is expected only when the target folder was missing before the
    // run; for example, not in ExistingFolderWithoutSeparator.
    if (makesFolder) {
        expectedMemo.push_back("Creating Directory " + targetFolder + "...");
    }
    EXPECT_THAT(memo, UnorderedElementsAreArray(expectedMemo));
    EXPECT_EQ(treeOf(dir / "dst"), c.tree);
    // Folders end with "/" and are skipped; each copied file must match its source.
    for (const auto& file : c.tree) {
        if (file.back() != '/') {
            EXPECT_EQ(readFile(dir / "dst/" + file), readFile(dir / "src/" + file)) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskCopy, ::testing::ValuesIn(walkCases),
                         [](const auto& p) { return std::string(p.param.name); });

// One folder of names of every shape; each mask copies exactly the names it matches as a
// shell pattern would: "*" any run of characters, "?" one character, letter case counts.
struct GlobCase {
    const char* name;
    std::string mask;
    std::vector<std::string> copied; // of @/dst afterwards, sorted
};

// "?" stands for one character, not one byte, as OneCharacterOfTwoBytes shows with a last
// character written as two bytes. Brackets match literally. A leading "*" also matches the dot of
// .hidden. NineCharacters matches only changelog, since readme.txt has ten characters.
const GlobCase globCases[] = {
    {"StarBeforeTheEnd", "*log", {"a.log", "changelog"}},
    {"QuestionMarkAlone", "READM?", {"README"}},
    {"QuestionMarkCase", "readm?", {}},
    {"ExtensionCase", "*.TXT", {}},
    {"Extension", "*.txt", {"readme.txt", "x[1].txt"}},
    {"StarInside", "*E*", {"README"}},
    {"NineCharacters", "?????????", {"changelog"}},
    {"OneCharacterOfTwoBytes", "caf?", {"caf\xC3\xA9"}},
    {"BracketsAreLetters", "x[1].*", {"x[1].txt"}},
    {"HiddenNames", "*hid*", {".hidden"}},
    {"Everything",
     "*",
     {".hidden", "Makefile", "README", "a.log", "caf\xC3\xA9", "changelog", "noext", "readme.txt",
      "x[1].txt"}},
    // "*.*" keeps meaning every name, as scripts use it.
    {"StarDotStar",
     "*.*",
     {".hidden", "Makefile", "README", "a.log", "caf\xC3\xA9", "changelog", "noext", "readme.txt",
      "x[1].txt"}},
};

class GlobCopy : public CopyItem, public ::testing::TestWithParam<GlobCase> {
  protected:
    TempDir dir;
};

TEST_P(GlobCopy, CopiesTheNamesTheMaskMatches) {
    makeFolder(dir / "d");
    for (const char* name : {"changelog", "README", "readme.txt", "Makefile", "a.log", ".hidden",
                             "caf\xC3\xA9", "x[1].txt", "noext"}) {
        // Each file holds its own name, so the check below shows which file landed under which
        // name.
        writeFile(dir / "d/" + name, name);
    }
    // The mask is the last part of the source path, and @/dst/ does not exist beforehand.
    EXPECT_TRUE(run(dir / "d/" + GetParam().mask, dir / "dst/"));
    EXPECT_EQ(treeOf(dir / "dst"), GetParam().copied);
    for (const auto& name : GetParam().copied) {
        EXPECT_EQ(readFile(dir / "dst/" + name), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, GlobCopy, ::testing::ValuesIn(globCases),
                         [](const auto& p) { return std::string(p.param.name); });

class MaskCopyEdges : public CopyItem, public ::testing::Test {
  protected:
    TempDir dir;
};

// A target inside the source stops at the first subfolder met, before any recursion, and the
// item fails.
TEST_F(MaskCopyEdges, TargetInsideTheSource) {
    makeFolder(dir / "src");
    writeFile(dir / "src/a", "a");
    makeFolder(dir / "src/sub");
    writeFile(dir / "src/sub/s", "s");
    // Spelled so that the source's text does not occur in the target's.
    for (const std::string& source : {dir / "src/*", dir.path() + "/src/./*"}) {
        // Both passes of the loop share one fixture, so WorkList and the window are cleared each
        // time.
        WorkList->clear();
        progress.lines.clear();
        EXPECT_FALSE(run(source, dir / "src/out/")) << source;
        EXPECT_THAT(progress.lines, ::testing::Contains("ERROR : folder recursion, Can't copy !"));
        EXPECT_EQ(progress.lines.back(), "Execution failed :" + source + " -> " + dir / "src/out/");
        // Neither out/sub nor out/out exists, so the walk stopped before recursing into anything.
        EXPECT_FALSE(platform::pathExists(dir / "src/out/sub")) << source;
        EXPECT_FALSE(platform::pathExists(dir / "src/out/out")) << source;
        // Whatever was copied before the stop is reported only as success lines, never as per-file
        // failures.
        for (const auto& line : workList()) {
            EXPECT_THAT(line, ::testing::EndsWith(" ... copied."));
        }
    }
}

// A backup into a mirror path holds the source's path as text but lies outside it.
TEST_F(MaskCopyEdges, AMirrorPathIsNoRecursion) {
    std::filesystem::create_directories(dir / "tmp/a/docs/sub");
    writeFile(dir / "tmp/a/docs/f", "f");
    writeFile(dir / "tmp/a/docs/sub/s", "s");
    // The target's text contains the whole source path but lies under mnt/backup; the test expects
    // no recursion error, so the check is not a text match.
    const std::string target = dir / "mnt/backup" + dir.path() + "/tmp/a/docs/";
    std::filesystem::create_directories(target);
    EXPECT_TRUE(run(dir / "tmp/a/docs/*", target));
    EXPECT_THAT(progress.lines,
                ::testing::Not(::testing::Contains("ERROR : folder recursion, Can't copy !")));
    EXPECT_EQ(readFile(target + "f"), "f");
    EXPECT_EQ(readFile(target + "sub/s"), "s");
}

// A folder reached through a link is not walked; a link to a file copies the file.
TEST_F(MaskCopyEdges, LinkedFoldersAreNotWalked) {
    makeFolder(dir / "outside");
    writeFile(dir / "outside/secret", "s");
    makeFolder(dir / "src");
    writeFile(dir / "src/file", "f");
    ::symlink((dir / "outside").c_str(), (dir / "src/linkdir").c_str());
    ::symlink("file", (dir / "src/linkfile").c_str());
    ::symlink("..", (dir / "src/loop").c_str());

    // linkdir points to a folder outside and loop points to the parent; neither is entered or
    // copied, while linkfile is copied as a regular file holding its target's content.
    EXPECT_TRUE(run(dir / "src/*", dir / "dst/"));
    EXPECT_THAT(workList(), UnorderedElementsAreArray(
                                {dir / "src/file ... copied.", dir / "src/linkfile ... copied."}));
    EXPECT_EQ(treeOf(dir / "dst"), (std::vector<std::string>{"file", "linkfile"}));
    // The copy is a real file, not a new link.
    EXPECT_FALSE(platform::isSymlink(dir / "dst/linkfile"));
    EXPECT_EQ(readFile(dir / "dst/linkfile"), "f");
}

// A mask copy whose target has no folder part cannot make one: the error leaves the item.
TEST_F(MaskCopyEdges, TargetWithoutFolder) {
    makeFolder(dir / "src");
    writeFile(dir / "src/a", "a");
    // The MakeDir error is thrown out of run instead of being reported as a failed item; the
    // checks after it look at names relative to the working folder.
    EXPECT_THROW(run(dir / "src/*", "bare-name"), MakeDirError);
    EXPECT_FALSE(platform::pathExists("bare-name"));
    EXPECT_FALSE(platform::pathExists("a"));
}

// Copying again onto an earlier copy: one line per file in the order the folder lists them, as
// in a first copy, every file new and with the mode its old copy had.
TEST_F(MaskCopyEdges, RefreshesAnEarlierCopy) {
    makeFolder(dir / "src");
    makeFolder(dir / "dst");
    // There are 150 files, and every third target is made 0600, so mode keeping is checked on many
    // targets in one walk.
    for (int i = 0; i < 150; ++i) {
        const std::string name = "f" + std::to_string(i);
        writeFile(dir / "src/" + name, "new " + name);
        writeFile(dir / "dst/" + name, "old");
        ::chmod((dir / "dst/" + name).c_str(), i % 3 == 0 ? 0600 : 0644);
    }
    std::vector<std::string> expectedLines;
    // listFolder gives the order in which the folder lists names, which both WorkList and the
    // window are expected to follow exactly.
    for (const auto& name : listFolder(dir / "src")) {
        expectedLines.push_back(dir / "src/" + name + " ... copied.");
    }

    EXPECT_TRUE(run(dir / "src/*", dir / "dst/"));

    EXPECT_THAT(workList(), ElementsAreArray(expectedLines));
    // dst already exists, so no "Creating Directory" line comes between "Copying" and the file
    // lines.
    const std::vector<std::string> memo(progress.lines.begin() + 1, progress.lines.end());
    EXPECT_THAT(memo, ElementsAreArray(expectedLines));
    for (int i = 0; i < 150; ++i) {
        const std::string name = "f" + std::to_string(i);
        EXPECT_EQ(readFile(dir / "dst/" + name), "new " + name);
        // Each replaced file keeps the mode of its old copy, whatever the source's mode was.
        EXPECT_EQ(modeOf(dir / "dst/" + name), i % 3 == 0 ? 0600u : 0644u) << name;
    }
    EXPECT_TRUE(leftovers(dir / "dst").empty());
}

// The same walk with the kernel's copy paths switched off.
TEST_F(MaskCopyEdges, BufferOnlyWalk) {
    sourceTree(dir.path());
    platform::setFastPathsAllowed(false);
    EXPECT_TRUE(run(dir / "src/*", dir / "dst/"));
    // The setting is global, so fast paths are allowed again at once for the tests that follow.
    platform::setFastPathsAllowed(true);
    EXPECT_EQ(treeOf(dir / "dst"), wholeTree);
    EXPECT_EQ(readFile(dir / "dst/sub.txt/in.log"), "l");
}

// ---- failures as an ordinary user -------------------------------------------------------

struct ChildRun {
    // ok stays false when the child sends nothing back, for example when no pipe could be made.
    bool ok = false;
    std::vector<std::string> workList, lines;
};

// Runs one "Copy" item in a child without root's powers (the file system decides, as for
// any user) and brings back its result and lines.
ChildRun runAsUser(CopyItem& item, const std::string& source, const std::string& target,
                   const std::function<void()>& before = nullptr) {
    int fds[2];
    // Without a pipe no result can come back, so an empty ChildRun, with ok false, is returned.
    if (::pipe(fds) != 0) {
        return {};
    }
    // runAsOrdinaryUser runs the lambda as another user and returns its status; the child closes
    // the read end it does not use.
    const int status = runAsOrdinaryUser([&] {
        ::close(fds[0]);
        if (before) {
            before();
        }
        // The first line carries the result as "1" or "0", and each later line is prefixed W for
        // WorkList or L for the window, so one stream carries all three.
        std::string out = item.run(source, target) ? "1\n" : "0\n";
        for (const auto& line : *WorkList) {
            out += "W" + line + "\n";
        }
        for (const auto& line : item.progress.lines) {
            out += "L" + line + "\n";
        }
        // write may write less than asked, so the loop goes on from done; a failed write ends the
        // child with status 1.
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                return 1;
            }
            done += static_cast<std::size_t>(n);
        }
        return 0;
    });
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The parent has closed its own write end just above, so read returns 0 once the child's end
    // is closed at its exit instead of waiting forever.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    EXPECT_EQ(status, 0) << "the child as an ordinary user";
    ChildRun result;
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            result.ok = lines[i] == "1";
        } else if (!lines[i].empty()) {
            (lines[i][0] == 'W' ? result.workList : result.lines).push_back(lines[i].substr(1));
        }
    }
    return result;
}

// Makes the temporary folder reachable for the user the child runs as.
void openToEveryone(const std::string& root) {
    ::chmod(root.c_str(), 0777);
    // Folders get 0777 and files 0666 so the ordinary user can enter, list, read and write them;
    // the root is opened the same way.
    for (const auto& entry : treeOf(root)) {
        ::chmod((root + "/" + entry).c_str(), entry.back() == '/' ? 0777 : 0666);
    }
}

// An unreadable file ends the walk of its folder: what the folder lists before it is copied,
// what comes after is not (nor left behind by a copy made ahead of the walk); the parent folder
// goes on and the item fails.
TEST_F(MaskCopyEdges, UnreadableFileEndsItsFolderOnly) {
    makeFolder(dir / "src");
    makeFolder(dir / "src/sub");
    for (int i = 0; i < 40; ++i) {
        writeFile(dir / "src/sub/f" + std::to_string(i), "x");
    }
    writeFile(dir / "src/top", "t");
    openToEveryone(dir.path());
    ::chmod((dir / "src/sub/f20").c_str(), 0);

    // f20 has no permission bits, so the child's user cannot read it.
    const ChildRun r = runAsUser(*this, dir / "src/*", dir / "dst/");

    EXPECT_FALSE(r.ok);
    std::vector<std::string> expectedTree = {"sub/", "top"};
    std::vector<std::string> expectedWork = {dir / "src/top ... copied."};
    // Only names listed before f20 are expected to be copied, since the walk of sub stops there;
    // top, in the parent folder, is still copied.
    for (const auto& name : listFolder(dir / "src/sub")) {
        if (name == "f20") {
            break;
        }
        expectedTree.push_back("sub/" + name);
        expectedWork.push_back(dir / "src/sub/" + name + " ... copied.");
    }
    expectedWork.push_back("failed to copy: " + dir / "src/sub/f20");
    std::sort(expectedTree.begin(), expectedTree.end());
    EXPECT_THAT(r.workList, UnorderedElementsAreArray(expectedWork));
    EXPECT_THAT(r.lines, ::testing::Contains(dir / "src/sub/f20" +
                                             " missing or corrupted or opened for exclusive use"));
    // The item fails, yet no "Execution failed" line appears in the window.
    EXPECT_THAT(r.lines, ::testing::Not(::testing::Contains(::testing::StartsWith("Execution"))));
    EXPECT_EQ(treeOf(dir / "dst"), expectedTree);
    // No partial copy of f20 or of a later file is left in dst/sub.
    EXPECT_TRUE(leftovers(dir / "dst/sub").empty());
}

// A folder the user may not write to: the file fails with "Error on creating".
TEST_F(MaskCopyEdges, TargetFolderNotWritable) {
    writeFile(dir / "a", "a");
    makeFolder(dir / "locked");
    openToEveryone(dir.path());
    ::chmod((dir / "locked").c_str(), 0555);
    // locked is 0555 after openToEveryone, so the ordinary user cannot create a file in it.
    const ChildRun r = runAsUser(*this, dir / "a", dir / "locked/a");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.lines, ::testing::Contains("Error on creating " + dir / "locked/a"));
    EXPECT_FALSE(platform::pathExists(dir / "locked/a"));
}

// A write that fails half way: the write error line, and the old target stays whole.
TEST_F(MaskCopyEdges, WriteErrorKeepsTheOldTarget) {
    // 3 << 20 makes a 3 MiB source, three times the 1 MiB file size limit the child sets, so the
    // write fails part way through.
    writeFile(dir / "src", patternBytes(3 << 20));
    writeFile(dir / "dst", "old");
    openToEveryone(dir.path());
    // SIGXFSZ is ignored, so going past the limit makes the write return an error instead of
    // killing the child.
    const ChildRun r = runAsUser(*this, dir / "src", dir / "dst", [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.workList, ElementsAreArray({"failed to copy: " + dir / "src"}));
    EXPECT_THAT(r.lines, ::testing::Contains("Write error on " + dir / "dst" + ", copy failed."));
    EXPECT_EQ(readFile(dir / "dst"), "old");
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

} // namespace
