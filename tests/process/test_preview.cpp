// The preview of a batch against a real tree, real processes and a real PATH, then the run of
// the same batch: what the preview listed is what the run did, and the preview changed nothing.
#include "run/preview.h"
#include "run/runner.h"
#include "script/batchdocument.h"
#include "support/batchitems.h"
#include "support/childprocess.h"
#include "support/recordingsinks.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Every entry under the root with what it holds: a file's content, "<folder>" or a link's target.
std::map<std::string, std::string> treeOf(const std::string& root) {
    // Two calls give equal maps only when nothing under root was added, removed or changed in
    // between.
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string path = it->path().string();
        // Links are tested first because is_directory follows a link, so a link to a folder would
        // otherwise count as a folder. The walk does not descend into linked folders by default.
        if (it->is_symlink()) {
            tree[path] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            tree[path] = "<folder>";
        } else {
            tree[path] = readFile(path);
        }
    }
    return tree;
}

// The fields of the record launch_probe leaves: pid, folder, nice, policy, then argv.
std::vector<std::string> probeArguments(const std::string& record) {
    // Each field ends in a NUL; trailing bytes without a closing NUL are dropped.
    std::vector<std::string> fields;
    std::string field;
    for (const char c : readFile(record)) {
        if (c == '\0') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The first four fields are skipped, so the result starts at argv[0]. A record of four or
    // fewer fields yields an empty list.
    return fields.size() > 4 ? std::vector<std::string>(fields.begin() + 4, fields.end())
                             : std::vector<std::string>{};
}

// Looks a preview up by its batch row rather than its position, since switched-off rows leave no
// preview; throws when there is none.
const ItemPreview& previewOfRow(const std::vector<ItemPreview>& previews, std::size_t row) {
    const auto it = std::find_if(previews.begin(), previews.end(),
                                 [row](const ItemPreview& p) { return p.row == row; });
    if (it == previews.end()) {
        throw std::runtime_error("no preview of row " + std::to_string(row));
    }
    return *it;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

class Preview : public testing::Test {
  protected:
    // Builds the tree the tests act on, and moves a uniquely named copy of launch_probe into bin.
    // The tests put bin first on PATH, so Run can find the probe by its bare name.
    void SetUp() override {
        for (const char* folder :
             {"tree/del", "tree/deltree/x/y", "tree/src/sub", "tree/dst", "tree/ren", "bin"}) {
            fs::create_directories(dir / folder);
        }
        writeFile(dir / "tree/del/a.log", "a");
        writeFile(dir / "tree/del/b.log", "b");
        writeFile(dir / "tree/del/keep.txt", "keep");
        writeFile(dir / "tree/deltree/x/y/f", "f");
        writeFile(dir / "tree/deltree/g", "g");
        writeFile(dir / "tree/src/one.txt", "new one");
        writeFile(dir / "tree/src/sub/three.txt", "three");
        writeFile(dir / "tree/dst/one.txt", "old one");
        writeFile(dir / "tree/ren/old.txt", "renamed");
        probe = copyHelper(dir, "launch_probe", "tlprobe" + uniqueLetters(8));
        // The copy is moved into bin, and probe is then set to its path there.
        fs::rename(probe, dir / ("bin/" + fs::path(probe).filename().string()));
        probe = dir / ("bin/" + fs::path(probe).filename().string());
    }

    SinkFixture sinks;
    TempDir dir;
    std::string probe;
};

} // namespace

TEST_F(Preview, ListsWhatTheRunThenDoesAndChangesNothing) {
    // Unique names keep the Kill and End items from reaching any other program.
    const std::string killName = "TlPrevKill" + uniqueLetters(8);
    const std::string endName = "TlPrevEnd" + uniqueLetters(8);
    ChildProcess first(copyHelper(dir, "tl_waiter", killName), {"-"});
    ASSERT_EQ(first.readLine(10s), "ready");
    // A second run of the same copy, so Kill Process meets two processes with one name.
    ChildProcess second(dir / killName, {"-"});
    ASSERT_EQ(second.readLine(10s), "ready");
    // This waiter writes into ended how it was asked to end.
    ChildProcess ending(copyHelper(dir, "tl_waiter", endName), {dir / "ended"});
    ASSERT_EQ(ending.readLine(10s), "ready");
    // bin goes first on PATH so the probe is found by name. TASKLANE_PROBE_OUT is where the probe
    // leaves its record, and TL_PREVIEW_FOLDER is expanded in the first item's file name.
    const ScopedEnv env{{"PATH", (dir / "bin") + ":" + std::getenv("PATH")},
                        {"TASKLANE_PROBE_OUT", dir / "probe.rec"},
                        {"TL_PREVIEW_FOLDER", dir / "tree"}};
    const std::string probeName = fs::path(probe).filename().string();
    const std::string t = dir / "tree";

    // Nine rows, numbered from 0: row 3 is switched off, and row 5 has the same MakeDir path. %1%
    // takes x from the script arguments below.
    const TBatch batch = makeBatch({
        {.command = "Delete", .filename = "%TL_PREVIEW_FOLDER%/del/*.log"},
        {.command = "DelTree", .filename = t + "/deltree/"},
        {.command = "Copy", .filename = t + "/src/*", .parameter = t + "/dst"},
        {.command = "MakeDir", .filename = t + "/made/%1%/deep", .enabled = false},
        {.command = "Rename", .filename = t + "/ren/old.txt", .parameter = t + "/ren/new.txt"},
        {.command = "MakeDir", .filename = t + "/made/%1%/deep"},
        {.command = "Kill Process", .filename = (dir / killName)},
        {.command = "End Process", .filename = endName},
        {.command = "Run",
         .filename = probeName,
         .parameter = R"(one "two words" three\ four %1%)",
         .wait = true},
    });
    // The arguments as tasklane would get them; %1% is x, so row 5 makes made/x/deep.
    const std::vector<std::string> arguments{"-execute", "script.tln", "x"};
    // The tree is read before the preview and compared after it, so any change the preview made
    // would show.
    const auto before = treeOf(t);
    const auto previews = PreviewBatch(batch, arguments);
    EXPECT_EQ(treeOf(t), before);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(ending.running());
    // The probe has not run, since its record does not exist.
    EXPECT_FALSE(fs::exists(dir / "probe.rec"));

    ASSERT_EQ(previews.size(), 8u); // the switched-off row is left out
    for (const auto& preview : previews) {
        EXPECT_FALSE(preview.fails) << preview.command << ": " << preview.action;
    }
    const auto& del = previewOfRow(previews, 0);
    EXPECT_EQ(del.target, t + "/del/*.log");
    // Two of the three files in del match *.log; keep.txt does not. The target shows
    // TL_PREVIEW_FOLDER expanded.
    EXPECT_EQ(del.action, "would delete 2 files");
    // The order of matched files is not fixed, so the lines are sorted before comparing.
    EXPECT_THAT(sorted(del.lines), ElementsAre(t + "/del/a.log", t + "/del/b.log"));

    // deltree holds 4 entries: x, x/y, x/y/f and g. The trailing separator is gone from the named
    // folder.
    EXPECT_EQ(previewOfRow(previews, 1).action,
              "would delete the folder " + t + "/deltree with 4 entries in it");

    const auto& copy = previewOfRow(previews, 2);
    // src gives two files, one.txt and sub/three.txt. Only dst/one.txt exists already, so 1 file
    // would be replaced.
    EXPECT_EQ(copy.action, "would copy 2 files, replacing 1 existing file");
    EXPECT_THAT(copy.lines,
                UnorderedElementsAre(t + "/src/one.txt -> " + t +
                                         "/dst/one.txt (replaces the existing file)",
                                     t + "/src/sub/three.txt -> " + t + "/dst/sub/three.txt"));

    const auto& rename = previewOfRow(previews, 4);
    EXPECT_EQ(rename.action, "would rename " + t + "/ren/old.txt to " + t + "/ren/new.txt");
    // new.txt is absent, so the rename would not meet an existing file.
    EXPECT_THAT(rename.lines, ElementsAre(t + "/ren/new.txt does not exist yet"));

    const auto& makeDir = previewOfRow(previews, 5);
    // made, made/x and made/x/deep are all missing, so 3 folders are listed; the switched-off row
    // with the same path adds nothing.
    EXPECT_EQ(makeDir.action, "would create 3 folders");
    EXPECT_THAT(makeDir.lines, ElementsAre(t + "/made", t + "/made/x", t + "/made/x/deep"));

    const auto& kill = previewOfRow(previews, 6);
    // Both instances are listed in ascending pid order, and only the lower pid, the first of them,
    // would be killed.
    const auto [low, high] = std::minmax({first.pid(), second.pid()});
    EXPECT_EQ(kill.action, "would kill one process: the first of these 2 named " + killName +
                               " that may be signalled");
    EXPECT_THAT(kill.lines, ElementsAre("pid " + std::to_string(low) + ": " + (dir / killName),
                                        "pid " + std::to_string(high) + ": " + (dir / killName)));

    const auto& end = previewOfRow(previews, 7);
    EXPECT_EQ(end.action, "would ask one process to close: the first of these 1 named " + endName +
                              " that may be signalled");
    // End Process lists its single match with the program's full path.
    EXPECT_THAT(end.lines,
                ElementsAre("pid " + std::to_string(ending.pid()) + ": " + (dir / endName)));

    const auto& run = previewOfRow(previews, 8);
    EXPECT_EQ(run.action, "would start " + probe);
    // The parameter is split like a command line: quotes keep "two words" together, a backslash
    // joins "three four", and %1% becomes x. Arguments are counted from 1 after the program.
    EXPECT_THAT(run.lines,
                ElementsAre("argument 1: one", "argument 2: two words", "argument 3: three four",
                            "argument 4: x", "and wait for it to end"));

    // The run of the same batch does what the preview listed, and nothing else.
    CommandLineArgs = arguments;
    // CommandLineArgs is set before the run because %1% is read from it. It is cleared right
    // after, so it does not carry into later tests.
    BatchDocument document;
    document.replaceAll(batch);
    Execute(document, std::string());
    CommandLineArgs.clear();

    // Every file the preview listed for deletion is gone, and keep.txt is left.
    for (const auto& file : del.lines) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_THAT(entriesOf(t + "/del"), ElementsAre("keep.txt"));
    EXPECT_FALSE(fs::exists(t + "/deltree"));
    EXPECT_EQ(readFile(t + "/dst/one.txt"), "new one");
    EXPECT_EQ(readFile(t + "/dst/sub/three.txt"), "three");
    EXPECT_EQ(readFile(t + "/ren/new.txt"), "renamed");
    EXPECT_FALSE(fs::exists(t + "/ren/old.txt"));
    // Each folder the preview listed now exists.
    for (const auto& folder : makeDir.lines) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // The lower pid is the one the preview named. It must end by SIGKILL, while the other instance
    // keeps running.
    const pid_t killed = low == first.pid() ? first.pid() : second.pid();
    ChildProcess& killedProcess = killed == first.pid() ? first : second;
    ChildProcess& spared = killed == first.pid() ? second : first;
    const auto status = killedProcess.waitExit(20s);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_TRUE(spared.running());
    // The End Process row reached the windowless waiter, which records SIGTERM.
    EXPECT_TRUE(ending.waitExit(20s).has_value());
    EXPECT_EQ(readFile(dir / "ended"), "SIGTERM\n");
    // The probe's argv holds the bare name it was started by, then the four arguments exactly as
    // the preview listed them.
    EXPECT_THAT(probeArguments(dir / "probe.rec"),
                ElementsAre(probeName, "one", "two words", "three four", "x"));
}

// A document goes to the desktop's opener: the one found on PATH, with the absolute path.
TEST_F(Preview, ADocumentNamesTheOpenerTheRunStarts) {
    // The probe, copied as xdg-open into bin, is what the run starts to open the document, so the
    // call leaves a record.
    const std::string opener = dir / "bin/xdg-open";
    fs::copy_file(probe, opener);
    writeFile(dir / "tree/notes.txt", "notes");
    const ScopedEnv env{{"PATH", (dir / "bin") + ":" + std::getenv("PATH")},
                        {"TASKLANE_PROBE_OUT", dir / "probe.rec"}};
    const TBatch batch =
        makeBatch({{.command = "Run", .filename = dir / "tree/notes.txt", .wait = true}});
    const auto previews = PreviewBatch(batch, {});
    ASSERT_EQ(previews.size(), 1u);
    // The opener is named by its full path as found on PATH.
    EXPECT_EQ(previews[0].action, "would open " + (dir / "tree/notes.txt") + " with " + opener);
    // The preview started nothing.
    EXPECT_FALSE(fs::exists(dir / "probe.rec"));

    BatchDocument document;
    document.replaceAll(batch);
    Execute(document, std::string());
    // argv[0] is the bare name xdg-open, and the document's absolute path is its only argument.
    EXPECT_THAT(probeArguments(dir / "probe.rec"), ElementsAre("xdg-open", dir / "tree/notes.txt"));
}

// Without an opener on PATH the document has nothing to open it, and the run would fail.
TEST_F(Preview, ADocumentWithoutAnOpenerWouldFail) {
    fs::create_directories(dir / "empty-bin");
    writeFile(dir / "tree/notes.txt", "notes");
    // PATH holds only an empty folder, so no xdg-open can be found.
    const ScopedEnv env{{"PATH", dir / "empty-bin"}};
    const auto previews = PreviewBatch(
        makeBatch({{.command = "Run", .filename = dir / "tree/notes.txt", .wait = true}}), {});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].fails);
    EXPECT_EQ(previews[0].action, "would fail: xdg-open, which would open " +
                                      (dir / "tree/notes.txt") + ", is not installed");
}

// Past the limit names are counted, not listed; the count is the whole of what the run deletes.
// The copy comes first: after the deletion there would be nothing left to copy.
TEST_F(Preview, LargeMasksAreCountedPastTheListingLimit) {
    fs::create_directories(dir / "many");
    // 250 .dat files and one .txt file, so the mask matches 250 of the 251 entries.
    for (int i = 0; i < 250; ++i) {
        writeFile(dir / ("many/f" + std::to_string(i) + ".dat"), "x");
    }
    writeFile(dir / "many/other.txt", "x");
    const TBatch batch = makeBatch({
        {.command = "Copy", .filename = dir / "many/*.dat", .parameter = dir / "copies/"},
        {.command = "Delete", .filename = dir / "many/*.dat"},
    });
    // 100 is the listing limit, and the rest is counted as unlisted: 250 - 100 = 150.
    const auto previews = PreviewBatch(batch, {}, 100);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].action, "would delete 250 files");
    EXPECT_EQ(previews[1].lines.size(), 100u);
    EXPECT_EQ(previews[1].unlisted, 150u);
    EXPECT_EQ(previews[0].action, "would copy 250 files");
    EXPECT_THAT(previews[0].lines.front(), testing::StartsWith("first creates the folder "));
    // The folder line does not count against the limit, so the copy shows 1 + 100 = 101 lines and
    // still 150 unlisted.
    EXPECT_EQ(previews[0].lines.size(), 101u); // the folder line, then 100 files
    EXPECT_EQ(previews[0].unlisted, 150u);
    // PreviewText writes the unlisted count as its own line.
    EXPECT_NE(PreviewText(previews).find("    ... and 150 more\n"), std::string::npos);
    // Neither preview touched the disk: copies was not made, and all 251 entries remain.
    EXPECT_FALSE(fs::exists(dir / "copies"));
    EXPECT_EQ(entriesOf(dir / "many").size(), 251u);
}

namespace {

struct FailingCase {
    const char* name;
    ItemFields item;      // "@" in a name stands for the test's folder
    const char* action;   // "@" as above
    bool runnable = true; // false where a broken refusal would harm the machine
};

void PrintTo(const FailingCase& failing, std::ostream* out) {
    *out << failing.name;
}

// Replaces every '@' with folder. The search resumes just past the inserted text, so an '@' inside
// folder is not replaced again; for example, "@/x" with folder "/t" becomes "/t/x" and the search
// resumes at 2.
std::string inFolder(std::string text, const std::string& folder) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        text.replace(at, 1, folder);
        at += folder.size() - 1;
    }
    return text;
}

class PreviewFailing : public testing::TestWithParam<FailingCase> {
  protected:
    SinkFixture sinks;
    TempDir dir;
};

} // namespace

// Each item the preview says would fail also fails when it runs; the preview changes nothing.
TEST_P(PreviewFailing, SaysWhyAndTheRunAgrees) {
    // A folder, two files and a link to the folder give the cases something to meet.
    fs::create_directories(dir / "folder");
    writeFile(dir / "file", "x");
    writeFile(dir / "target", "y");
    fs::create_directory_symlink(dir / "folder", dir / "link");
    // '@' is replaced in all three path fields before the batch is made.
    ItemFields fields = GetParam().item;
    fields.filename = inFolder(fields.filename, dir.path());
    fields.parameter = inFolder(fields.parameter, dir.path());
    fields.workingDir = inFolder(fields.workingDir, dir.path());
    const TBatch batch = makeBatch({fields});
    const auto before = treeOf(dir.path());

    const auto previews = PreviewBatch(batch, {});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].fails);
    EXPECT_EQ(previews[0].action, inFolder(GetParam().action, dir.path()));
    // The preview of a failing item must leave the tree unchanged.
    EXPECT_EQ(treeOf(dir.path()), before);

    // Only runnable cases are executed; the item must then fail and leave the tree as it was.
    if (GetParam().runnable) {
        const TBatchItem& item = batch[0];
        EXPECT_FALSE(ExecuteItem(item.Command, item.Filename, item.WorkingDir, item.Parameter,
                                 item.Priority, false, false, false));
        EXPECT_EQ(treeOf(dir.path()), before);
    }
}

// Each case names its test by its name field. "/tmp/.." reaches the root through a parent step and
// is refused like the root itself. In DeleteOfAFolder, "fold*" matches only a folder, which Delete
// keeps, so 0 deleted and 1 kept makes the item fail.
INSTANTIATE_TEST_SUITE_P(
    Items, PreviewFailing,
    testing::Values(
        FailingCase{"DeleteOfTheRootFiles",
                    {.command = "Delete", .filename = "/*"},
                    "Refused - the files of the root folder are never deleted!",
                    false},
        FailingCase{"DelTreeOfTheRoot",
                    {.command = "DelTree", .filename = "/tmp/.."},
                    "Refused - the root folder is never deleted!",
                    false},
        FailingCase{"DelTreeWithoutName",
                    {.command = "DelTree", .filename = "  "},
                    "Refused - no file or folder named, nothing deleted!"},
        FailingCase{"DelTreeOfALink",
                    {.command = "DelTree", .filename = "@/link"},
                    "would fail: @/link is a link, which is never followed"},
        FailingCase{"DelTreeOfAMissingFolder",
                    {.command = "DelTree", .filename = "@/none"},
                    "would fail: there is no folder @/none"},
        FailingCase{"DeleteMatchingNothing",
                    {.command = "Delete", .filename = "@/*.none"},
                    "would fail: no file matches @/*.none"},
        FailingCase{"DeleteOfAFolder",
                    {.command = "Delete", .filename = "@/fold*"},
                    "would delete 0 files and keep 1, so the item fails"},
        FailingCase{"CopyWithoutSource",
                    {.command = "Copy", .filename = "", .parameter = "@/x"},
                    "Refused - no source named, nothing copied!"},
        FailingCase{"CopyOfAMissingFile",
                    {.command = "Copy", .filename = "@/none", .parameter = "@/target"},
                    "would fail: there is no file @/none"},
        FailingCase{"CopyOntoItself",
                    {.command = "Copy", .filename = "@/file", .parameter = "@/file"},
                    "would fail: a file is never copied onto itself"},
        FailingCase{"RenameOntoAnExistingFile",
                    {.command = "Rename", .filename = "@/file", .parameter = "@/target"},
                    "would fail: @/target exists, and a rename never replaces anything"},
        FailingCase{"RenameOfAMissingFile",
                    {.command = "Rename", .filename = "@/none", .parameter = "@/new"},
                    "would fail: @/none does not exist"},
        FailingCase{"MakeDirUnderAFile",
                    {.command = "MakeDir", .filename = "@/file/sub"},
                    "would fail: @/file exists and is no folder"},
        FailingCase{"KillOfNoProcess",
                    {.command = "Kill Process", .filename = "TlNoSuchProgramAtAll"},
                    "would fail: no other running process is named TlNoSuchProgramAtAll"},
        FailingCase{"RunOfNothing",
                    {.command = "Run", .filename = "@/none"},
                    "would fail: \"@/none\" is no program, no existing file and no address"},
        FailingCase{"RunInAMissingFolder",
                    {.command = "Run", .filename = "/bin/true", .workingDir = "@/none"},
                    "would fail: the working folder @/none does not exist"},
        FailingCase{"UnknownCommandWord",
                    {.command = "Explode", .filename = "@/file"},
                    "would fail: \"Explode\" is no command, so nothing would be done"}),
    [](const testing::TestParamInfo<FailingCase>& test) { return std::string(test.param.name); });

// ---- items that count on what the items before them do ----------------------------------

namespace {

struct ChainCase {
    const char* name;
    std::vector<ItemFields> items; // "@" in a name stands for the test's folder
    const char* action;            // of the last item, "@" as above
    bool fails;                    // of the last item
    const char* note = nullptr;    // a line the last item shows, "@" as above
};

void PrintTo(const ChainCase& chain, std::ostream* out) {
    *out << chain.name;
}

class PreviewAfterEarlierItems : public testing::TestWithParam<ChainCase> {
  protected:
    // src holds three files on two levels: one.txt, two.log and sub/three.txt.
    void SetUp() override {
        fs::create_directories(dir / "src/sub");
        writeFile(dir / "src/one.txt", "one");
        writeFile(dir / "src/two.log", "two");
        writeFile(dir / "src/sub/three.txt", "three");
    }
    SinkFixture sinks;
    TempDir dir;
};

} // namespace

// The last item is previewed as the earlier ones leave the disk, and each item then runs as its
// preview said: it succeeds where the preview has it succeed, and fails where it fails.
TEST_P(PreviewAfterEarlierItems, AreSeenAsTheRunWillMeetThem) {
    std::vector<ItemFields> items = GetParam().items;
    for (ItemFields& fields : items) {
        fields.filename = inFolder(fields.filename, dir.path());
        fields.parameter = inFolder(fields.parameter, dir.path());
        fields.workingDir = inFolder(fields.workingDir, dir.path());
    }
    const TBatch batch = makeBatch(items);
    const auto before = treeOf(dir.path());

    const auto previews = PreviewBatch(batch, {});
    // All items are switched on, so there is one preview per item, in batch order.
    ASSERT_EQ(previews.size(), batch.size());
    EXPECT_EQ(treeOf(dir.path()), before);
    EXPECT_EQ(previews.back().action, inFolder(GetParam().action, dir.path()));
    EXPECT_EQ(previews.back().fails, GetParam().fails);
    // Where a case gives a note, that line must be among the last preview's lines.
    if (GetParam().note != nullptr) {
        EXPECT_THAT(previews.back().lines,
                    testing::Contains(inFolder(GetParam().note, dir.path())));
    }

    // The items then run in order on the real disk, and each must succeed exactly when its preview
    // does not fail; each sees what the ones before it left.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const TBatchItem& item = batch[i];
        EXPECT_EQ(ExecuteItem(item.Command, item.Filename, item.WorkingDir, item.Parameter,
                              item.Priority, false, false, false),
                  !previews[i].fails)
            << "item " << i + 1 << ": " << previews[i].action;
    }
}

// Worked cases: in DelTreeOfCopiedFiles, the copy makes one.txt, two.log, sub and sub/three.txt in
// fresh, and deleting *.log leaves 3 entries. In MakeDirInADeletedTree, src is gone after item 1,
// so both src and src/sub are created, 2 folders. In DelTreeTwice, the second DelTree finds no
// folder and fails.
INSTANTIATE_TEST_SUITE_P(
    Batches, PreviewAfterEarlierItems,
    testing::Values(
        ChainCase{"DeleteOfACopiedFile",
                  {{.command = "Copy", .filename = "@/src/*", .parameter = "@/dst/"},
                   {.command = "MakeDir", .filename = "@/dst"},
                   {.command = "Delete", .filename = "@/dst/one.txt"}},
                  "would delete 1 file",
                  false,
                  "@/dst/ is made by item 1"},
        ChainCase{"MakeDirOfACopiedFolder",
                  {{.command = "Copy", .filename = "@/src/*", .parameter = "@/dst/"},
                   {.command = "MakeDir", .filename = "@/dst/sub"}},
                  "the folder exists already; nothing would be created",
                  false,
                  "@/dst/sub is made by item 1"},
        ChainCase{"CopyOfDeletedFiles",
                  {{.command = "Delete", .filename = "@/src/*.log"},
                   {.command = "Copy", .filename = "@/src/*.log", .parameter = "@/dst/"}},
                  "no file matches *.log; nothing would be copied",
                  false,
                  "@/src/ as item 1 leaves it"},
        ChainCase{"CopyOfACopy",
                  {{.command = "Copy", .filename = "@/src/one.txt", .parameter = "@/a.txt"},
                   {.command = "Copy", .filename = "@/a.txt", .parameter = "@/b.txt"}},
                  "would copy 1 file",
                  false,
                  "@/a.txt is made by item 1"},
        ChainCase{"MakeDirInADeletedTree",
                  {{.command = "DelTree", .filename = "@/src"},
                   {.command = "MakeDir", .filename = "@/src/sub"}},
                  "would create 2 folders",
                  false,
                  "@/src is not there after item 1"},
        ChainCase{"DelTreeTwice",
                  {{.command = "DelTree", .filename = "@/src"},
                   {.command = "DelTree", .filename = "@/src"}},
                  "would fail: there is no folder @/src",
                  true},
        ChainCase{"DelTreeOfCopiedFiles",
                  {{.command = "Copy", .filename = "@/src/*", .parameter = "@/fresh/"},
                   {.command = "Delete", .filename = "@/fresh/*.log"},
                   {.command = "DelTree", .filename = "@/fresh"}},
                  "would delete the folder @/fresh with 3 entries in it",
                  false,
                  "@/fresh as items 1 and 2 leave it"},
        ChainCase{"DeleteOfARenamedFile",
                  {{.command = "Rename", .filename = "@/src/one.txt", .parameter = "@/src/uno.txt"},
                   {.command = "Delete", .filename = "@/src/one.txt"}},
                  "would fail: no file matches @/src/one.txt",
                  true},
        ChainCase{"RenameOntoAMadeFolder",
                  {{.command = "MakeDir", .filename = "@/taken"},
                   {.command = "Rename", .filename = "@/src/one.txt", .parameter = "@/taken"}},
                  "would fail: @/taken exists, and a rename never replaces anything",
                  true,
                  "@/taken is made by item 1"},
        ChainCase{"RunInAMadeFolder",
                  {{.command = "MakeDir", .filename = "@/work"},
                   {.command = "Run", .filename = "/bin/true", .workingDir = "@/work"}},
                  "would start /bin/true",
                  false,
                  "@/work is made by item 1"},
        // What a renamed folder holds is not followed: the preview says so instead of guessing.
        ChainCase{"DeleteInARenamedFolder",
                  {{.command = "Rename", .filename = "@/src", .parameter = "@/moved"},
                   {.command = "Delete", .filename = "@/moved/*.txt"}},
                  "would delete what matches in @/moved/, which item 1 moves there: not foreseen",
                  false,
                  "@/moved/ is made by item 1"}),
    [](const testing::TestParamInfo<ChainCase>& test) { return std::string(test.param.name); });

// ---- MakeDir: the folders listed are the folders the run creates --------------------------

namespace {

struct SplitCase {
    const char* name;
    const char* path;                 // under the test's folder
    std::vector<std::string> listed;  // under the test's folder
    std::vector<std::string> created; // the folders the run makes, under the test's folder
};

void PrintTo(const SplitCase& split, std::ostream* out) {
    *out << split.name;
}

class MakeDirSplit : public testing::TestWithParam<SplitCase> {
  protected:
    SinkFixture sinks;
    TempDir dir;
};

// Joins each name onto folder with one '/', so the cases can give paths relative to the test's
// folder.
std::vector<std::string> underFolder(const std::vector<std::string>& names,
                                     const std::string& folder) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(folder + "/" + name);
    }
    return paths;
}

} // namespace

TEST_P(MakeDirSplit, ListsEachFolderTheRunCreatesOnce) {
    const std::string path = dir / GetParam().path;
    const auto previews = PreviewBatch(makeBatch({{.command = "MakeDir", .filename = path}}), {});
    ASSERT_EQ(previews.size(), 1u);
    // The listed lines keep the path as written, with repeated separators and dot parts included.
    EXPECT_EQ(previews[0].lines, underFolder(GetParam().listed, dir.path()));
    // The count is that of the folders the run makes, with "folder" for 1 and "folders" otherwise.
    EXPECT_EQ(previews[0].action, "would create " + std::to_string(GetParam().created.size()) +
                                      (GetParam().created.size() == 1 ? " folder" : " folders"));

    EXPECT_TRUE(ExecuteItem("MakeDir", path, "", "", "Normal", false, false, false));
    std::vector<std::string> made;
    // The test folder starts empty, so every entry is one the run made, and treeOf's map gives
    // them in sorted order.
    for (const auto& [entry, what] : treeOf(dir.path())) {
        made.push_back(entry);
    }
    EXPECT_EQ(made, underFolder(GetParam().created, dir.path()));
}

// In DotDotPart, "d/../e" lists d and d/../e, while the run makes d and then e beside it. In
// TrailingSeparators, "a///" lists and makes only a. In RepeatedSeparators, the %TL_NOPE% part is
// kept literally in the name of the folder the run makes.
INSTANTIATE_TEST_SUITE_P(
    Paths, MakeDirSplit,
    testing::Values(SplitCase{"RepeatedSeparators",
                              "made//rootx/%TL_NOPE%",
                              {"made", "made//rootx", "made//rootx/%TL_NOPE%"},
                              {"made", "made/rootx", "made/rootx/%TL_NOPE%"}},
                    SplitCase{"TrailingSeparators", "a///", {"a"}, {"a"}},
                    SplitCase{"DotParts", "b/./c/.", {"b", "b/./c"}, {"b", "b/c"}},
                    SplitCase{"DotDotPart", "d/../e", {"d", "d/../e"}, {"d", "e"}}),
    [](const testing::TestParamInfo<SplitCase>& test) { return std::string(test.param.name); });

// One reading of the process list serves every item; names match as the run matches them.
TEST_F(Preview, ProcessItemsMatchNamesIgnoringLetterCase) {
    const std::string name = "TlPrevCase" + uniqueLetters(8);
    ChildProcess child(copyHelper(dir, "tl_waiter", name), {"-"});
    ASSERT_EQ(child.readLine(10s), "ready");
    // The End Process item gets the all-lower-case name and must still find the child.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const TBatch batch = makeBatch({{.command = "End Process", .filename = lower},
                                    {.command = "Kill Process", .filename = name}});
    const auto previews = PreviewBatch(batch, {});
    ASSERT_EQ(previews.size(), 2u);
    // Both items list the same child by pid and full path.
    const std::string line = "pid " + std::to_string(child.pid()) + ": " + (dir / name);
    EXPECT_THAT(previews[0].lines, ElementsAre(line));
    EXPECT_EQ(previews[0].action, "would ask one process to close: the first of these 1 named " +
                                      lower + " that may be signalled");
    EXPECT_THAT(previews[1].lines, ElementsAre(line));
    // The preview sent no signal, so the child still runs.
    EXPECT_TRUE(child.running());
}
