#include "common/textlines.h"
#include "script/batchdocument.h"
#include "script/scriptfile.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/onsystem.h"
#include "support/recordingsinks.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TBatch parse(const std::vector<std::string>& lines) {
    return parseScriptLines(std::vector<std::string_view>(lines.begin(), lines.end()));
}

// The lines of a script with one item whose first line is `first` and third line `third`.
std::vector<std::string> oneItem(const std::string& first, const std::string& third = "",
                                 const std::string& priority = "Normal") {
    return {"Tasklane 3.0", first, "", third, "0", "", "", "", priority};
}

} // namespace

// ---- header ------------------------------------------------------------------------------

struct HeaderCase {
    std::string line;
    bool accepted;
};
class HeaderLine : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLine, IsRecognisedExactlyWithLetterCaseIgnored) {
    EXPECT_EQ(isScriptHeader(GetParam().line), GetParam().accepted) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderLine,
    testing::Values(HeaderCase{"Tasklane 3.0", true}, HeaderCase{"TASKLANE 3.0", true},
                    HeaderCase{"tasklane 3.0", true}, HeaderCase{"Tasklane 3.0 ", false},
                    HeaderCase{" Tasklane 3.0", false}, HeaderCase{"Tasklane 3.1", false},
                    HeaderCase{"\xEF\xBB\xBFTasklane 3.0", false}, HeaderCase{"", false}));

// ---- the first line of an item -----------------------------------------------------------

struct FirstLineCase {
    std::string first, third;
    std::string command, filename, parameter;
    bool enabled;
};
class FirstLine : public testing::TestWithParam<FirstLineCase> {};

TEST_P(FirstLine, GivesCommandTargetAndTick) {
    const auto& c = GetParam();
    const TBatch batch = parse(oneItem(c.first, c.third));
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].Command, c.command);
    EXPECT_EQ(batch[0].Filename, c.filename);
    EXPECT_EQ(batch[0].Parameter, c.parameter);
    EXPECT_EQ(batch[0].Enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Words, FirstLine,
    testing::Values(
        FirstLineCase{"/usr/bin/report", "/quiet", "Run", "/usr/bin/report", "/quiet", true},
        FirstLineCase{"copy c:\\a.txt", "d:\\b", "Copy", "c:\\a.txt", "d:\\b", true},
        FirstLineCase{";Copy /data/a.txt", "/backup", "Copy", "/data/a.txt", "/backup", false},
        FirstLineCase{"  Kill Process   worker  ", "", "Kill Process", "worker", "", true},
        FirstLineCase{"END PROCESS editor", "", "End Process", "editor", "", true},
        FirstLineCase{"Text to Clipboard  two  words ", "", "Text to Clipboard", "two  words", "",
                      true},
        FirstLineCase{"DelTree /tmp/x", "", "DelTree", "/tmp/x", "", true},
        FirstLineCase{"MakeDir\t/tmp/new", "", "MakeDir", "/tmp/new", "", true},
        FirstLineCase{"Rename a b", "c", "Rename", "a b", "c", true},
        // a ";" disables; nothing else is trimmed after it, and "Run" has no word of its own
        FirstLineCase{";Run-me.exe", "", "Run", "Run-me.exe", "", false},
        FirstLineCase{";", "", "Run", "", "", false},
        // a command word counts only when a blank or the end of the line follows it
        FirstLineCase{"copyall.sh", "", "Run", "copyall.sh", "", true},
        FirstLineCase{"Deleted.sh -x", "", "Run", "Deleted.sh -x", "", true},
        FirstLineCase{"MakeDirs", "", "Run", "MakeDirs", "", true},
        // older layouts: names on the third line
        FirstLineCase{"Copy", "c:\\a.txt,d:\\b", "Copy", "c:\\a.txt", "d:\\b", true},
        FirstLineCase{"Copy", "a,b,c", "Copy", "a", "b,c", true},
        FirstLineCase{"Copy", "no comma", "Copy", "", "no comma", true},
        FirstLineCase{"Rename", "old,new", "Rename", "old", "new", true},
        FirstLineCase{"Delete", "/tmp/old.log", "Delete", "/tmp/old.log", "", true},
        FirstLineCase{"MakeDir  ", "/tmp/m", "MakeDir", "/tmp/m", "", true},
        FirstLineCase{"DelTree", "/keep", "DelTree", "", "/keep", true},
        FirstLineCase{";Delete", "x", "Delete", "x", "", false}));

// ---- groups of eight ---------------------------------------------------------------------

TEST(ScriptGroups, WholeGroupsOnlyAndBlankFirstLinesSkipped) {
    std::vector<std::string> lines = {"Tasklane 3.0"};
    EXPECT_TRUE(parse(lines).empty());
    for (int i = 0; i < 3; ++i) {
        const auto more = oneItem("prog" + std::to_string(i));
        lines.insert(lines.end(), more.begin() + 1, more.end());
    }
    EXPECT_EQ(parse(lines).size(), 3u);
    for (int extra = 1; extra <= 7; ++extra) {
        lines.push_back("Copy leftover");
        EXPECT_EQ(parse(lines).size(), 3u) << extra << " extra lines";
    }
    // A group whose first line is blank describes no action and is left out.
    std::vector<std::string> blank = {"Tasklane 3.0", " \t", "dir", "param", "0", "", "", "", ""};
    const auto after = oneItem("next");
    blank.insert(blank.end(), after.begin() + 1, after.end());
    const TBatch batch = parse(blank);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].Filename, "next");
}

TEST(ScriptGroups, OtherLinesAreTakenAsTheyStand) {
    const TBatch batch =
        parse({"Tasklane 3.0", "  tool  ", " /work dir ", " -a  -b ", "0500", "x", "X", " X", ""});
    ASSERT_EQ(batch.size(), 1u);
    const TBatchItem& i = batch[0];
    EXPECT_EQ(i.Filename, "tool"); // the target loses its blanks
    EXPECT_EQ(i.WorkingDir, " /work dir ");
    EXPECT_EQ(i.Parameter, " -a  -b ");
    EXPECT_EQ(i.Delay, "0500");
    EXPECT_EQ(i.Max, "x");
    EXPECT_EQ(i.Min, "X");
    EXPECT_EQ(i.Wait, " X");
    EXPECT_EQ(i.Priority, "Normal"); // an empty priority line reads as "Normal"
    EXPECT_EQ(parse(oneItem("tool", "", "idle"))[0].Priority, "idle");
}

// ---- writing -----------------------------------------------------------------------------

TEST(ScriptWriter, WritesHeaderPrefixesTicksAndCrLf) {
    TBatchItem run =
        makeItem({.command = "Run", .filename = "/opt/tools/report", .parameter = "/quiet"});
    run.WorkingDir = "/opt/tools";
    run.Max = "X";
    run.Wait = "X";
    TBatchItem copy = makeItem(
        {.command = "Copy", .filename = "/data/a.txt", .parameter = "/backup", .enabled = false});
    TBatchItem clip = makeItem({.command = "Text to Clipboard", .filename = "done"});
    clip.Delay = "1000";
    TBatchItem odd = makeItem(
        {.command = "Frobnicate", .filename = "thing"}); // unknown words are written like "Run"
    EXPECT_EQ(scriptText({run, copy, clip, odd}),
              "Tasklane 3.0\r\n"
              "/opt/tools/report\r\n/opt/tools\r\n/quiet\r\n0\r\nX\r\n\r\nX\r\nNormal\r\n"
              ";Copy /data/a.txt\r\n\r\n/backup\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
              "Text to Clipboard done\r\n\r\n\r\n1000\r\n\r\n\r\n\r\nNormal\r\n"
              "thing\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_EQ(scriptText(TBatch{}), "Tasklane 3.0\r\n");
}

TEST(ScriptWriter, EveryCommandSurvivesARoundTrip) {
    TBatch batch;
    for (const auto& command : CommandWords) {
        TBatchItem i = makeItem({.command = std::string(command.word),
                                 .filename = "target of " + std::string(command.word),
                                 .parameter = "p",
                                 .enabled = command.kind != CommandKind::Copy});
        i.WorkingDir = " keeps blanks ";
        i.Priority = "RealTime";
        batch.push_back(i);
    }
    TempDir dir;
    ASSERT_EQ(writeScriptFile(dir / "all.tln", batch), std::error_code());
    TBatch loaded;
    ASSERT_EQ(readScriptFile(dir / "all.tln", loaded), ScriptLoadResult::Loaded);
    EXPECT_EQ(loaded, batch);
}

TEST(ScriptReader, ARunLoadsOnlyTheItemsSwitchedOnWithTheirRows) {
    TempDir dir;
    writeFile(dir / "mixed.tln",
              "Tasklane 3.0\r\n"
              ";Copy /data/a.txt\r\n/w\r\n/backup\r\n5\r\nX\r\n\r\nX\r\nHigh\r\n"
              "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" // a blank group is no row
              "MakeDir /data/new\r\n/w\r\n\r\n0\r\n\r\n\r\n\r\nIdle\r\n"
              ";\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
              "  c:\\tools\\x.exe\r\n\r\n-q\r\n\r\n\r\nX\r\n\r\n\r\n");
    ScriptRun run;
    ASSERT_EQ(readScriptFileForRun(dir / "mixed.tln", run), ScriptLoadResult::Loaded);
    TBatchItem made = makeItem({.command = "MakeDir", .filename = "/data/new", .priority = "Idle"});
    made.WorkingDir = "/w";
    const TBatchItem started =
        makeItem({.filename = "c:\\tools\\x.exe", .parameter = "-q", .delay = "", .min = true});
    EXPECT_EQ(run, (ScriptRun{4, {{1, made}, {3, started}}}));

    // The run's reader refuses what the editor's reader refuses, and keeps what it was given.
    writeFile(dir / "foreign.tln", "not a script\r\n");
    EXPECT_EQ(readScriptFileForRun(dir / "foreign.tln", run), ScriptLoadResult::NotAScript);
    EXPECT_EQ(readScriptFileForRun(dir / "missing.tln", run), ScriptLoadResult::Unreadable);
    EXPECT_EQ(run.rows, 4u);
}

TEST(ScriptWriter, ExtensionIsAddedOnlyWhenTheNameHasNone) {
    EXPECT_EQ(withScriptExtension("/jobs/nightly"), "/jobs/nightly.tln");
    EXPECT_EQ(withScriptExtension("/jo.bs/nightly"), "/jo.bs/nightly.tln");
    EXPECT_EQ(withScriptExtension("/jobs/nightly.txt"), "/jobs/nightly.txt");
    EXPECT_EQ(withScriptExtension("nightly.tln"), "nightly.tln");
}

// ---- files on disk -----------------------------------------------------------------------

class ScriptDocument : public testing::Test {
  protected:
    void SetUp() override {
        batch.replaceAll({makeItem({.command = "Run", .filename = "previous"})});
        Config.Modified = true;
    }
    // Loads the script and returns the message boxes the load showed.
    std::vector<RecordingMessages::Box> load(const std::string& path) {
        sinks.messages.boxes.clear();
        batch.CurrentFile = path;
        batch.LoadBatchFile();
        return sinks.messages.boxes;
    }
    void expectFailedLoad(const std::string& path, const std::string& message) {
        const auto boxes = load(path);
        ASSERT_EQ(boxes.size(), 1u) << path;
        EXPECT_EQ(boxes[0], (RecordingMessages::Box{"error", message}));
        EXPECT_TRUE(batch.CurrentFile.empty());
        ASSERT_EQ(batch.items().size(), 1u); // the batch before the load survives
        EXPECT_EQ(batch.items()[0].Filename, "previous");
        EXPECT_TRUE(Config.Modified);
    }

    SinkFixture sinks;
    TempDir dir;
    BatchDocument batch;
};

TEST_F(ScriptDocument, LoadsCrOnlyAndMixedLineEnds) {
    writeFile(dir / "cr.tln", "Tasklane 3.0\rMakeDir /tmp/a\r\r\r0\r\r\r\rNormal\r");
    writeFile(dir / "mixed.tln", "tasklane 3.0\nMakeDir /tmp/a\r\n\r\r\n0\n\n\r\n\rNormal");
    for (const char* name : {"cr.tln", "mixed.tln"}) {
        EXPECT_TRUE(load(dir / name).empty());
        ASSERT_EQ(batch.items().size(), 1u) << name;
        EXPECT_EQ(batch.items()[0].Command, "MakeDir");
        EXPECT_EQ(batch.items()[0].Filename, "/tmp/a");
        EXPECT_EQ(batch.items()[0].Priority, "Normal");
        EXPECT_FALSE(Config.Modified);
    }
}

TEST_F(ScriptDocument, UnreadableFilesGiveErrorOne) {
    const std::string text = "Load Error - file probably in use!";
    expectFailedLoad(dir / "missing.tln", text);
    expectFailedLoad(dir.path(), text); // a folder
}

// Sources that may never end are not read at all: a device of endless zeros would fill the
// memory.
TEST_F(ScriptDocument, DevicesAreNotRead) {
    expectFailedLoad(onSystem<std::string>("/dev/zero", "NUL"),
                     "Load Error - file probably in use!");
}

// The message names the real cause: the file is not in use, it is too large to be read.
TEST_F(ScriptDocument, AScriptAboveTheSizeLimitSaysItIsTooLarge) {
    {
        std::ofstream big(dir / "big.tln", std::ios::binary);
        big << "Tasklane 3.0\r\n";
    }
    // A sparse file of 256 MiB and one byte: no disk space used, no memory taken.
    std::filesystem::resize_file(dir / "big.tln", 256ull * 1024 * 1024 + 1);
    expectFailedLoad(dir / "big.tln", "Load Error - the file is larger than 256 MiB!");
    ScriptRun run;
    EXPECT_EQ(readScriptFileForRun(dir / "big.tln", run), ScriptLoadResult::TooLarge);
}

TEST_F(ScriptDocument, FilesThatAreNotScriptsGiveErrorTwo) {
    const std::string text = "Load Error - this is not a Tasklane file!";
    writeFile(dir / "empty.tln", "");
    expectFailedLoad(dir / "empty.tln", text);
    std::string junk(4096, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<char>((i * 7919) % 256);
    }
    writeFile(dir / "junk.tln", junk);
    expectFailedLoad(dir / "junk.tln", text);
    // ("nul.tln" would be the null device on Windows.)
    writeFile(dir / "nulbyte.tln", std::string("Tasklane\0 3.0\r\n", 15));
    expectFailedLoad(dir / "nulbyte.tln", text);
    writeFile(dir / "long.tln", std::string(1 << 20, 'T') + "\r\n");
    expectFailedLoad(dir / "long.tln", text);
}

TEST_F(ScriptDocument, NulBytesAndHugeLinesInsideItemsAreKept) {
    const std::string huge(1 << 20, 'a');
    const std::string withNul("arg\0tail", 8);
    writeFile(dir / "big.tln",
              "Tasklane 3.0\r\n" + huge + "\r\n\r\n" + withNul + "\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_TRUE(load(dir / "big.tln").empty());
    ASSERT_EQ(batch.items().size(), 1u);
    EXPECT_EQ(batch.items()[0].Filename, huge);
    EXPECT_EQ(batch.items()[0].Parameter, withNul);
}

// A script is read in pieces of 256 KiB: a line end that falls on the edge of a piece, CR LF
// split across two pieces included, ends exactly one line.
struct PieceEdgeCase {
    std::size_t firstLineLength; // the line end starts at 14 + this
    const char* lineEnd;
};
class PieceEdge : public ScriptDocument, public testing::WithParamInterface<PieceEdgeCase> {};

TEST_P(PieceEdge, EndsOneLine) {
    const std::string end = GetParam().lineEnd;
    const std::string name(GetParam().firstLineLength, 'n');
    std::string text = "Tasklane 3.0\r\n";
    for (const auto& line :
         {name, std::string("w"), std::string("p"), std::string("0"), std::string(), std::string(),
          std::string(), std::string("Normal"), std::string("MakeDir /tmp/b"), std::string("w2"),
          std::string(), std::string("0"), std::string(), std::string(), std::string(),
          std::string("Idle")}) {
        text += line + end;
    }
    writeFile(dir / "edge.tln", text);
    EXPECT_TRUE(load(dir / "edge.tln").empty());
    ASSERT_EQ(batch.items().size(), 2u);
    EXPECT_EQ(batch.items()[0].Filename, name);
    EXPECT_EQ(batch.items()[0].WorkingDir, "w");
    EXPECT_EQ(batch.items()[0].Parameter, "p");
    EXPECT_EQ(batch.items()[1].Filename, "/tmp/b");
    EXPECT_EQ(batch.items()[1].WorkingDir, "w2");
    EXPECT_EQ(batch.items()[1].Priority, "Idle");
}

INSTANTIATE_TEST_SUITE_P(Edges, PieceEdge,
                         testing::Values(PieceEdgeCase{262128, "\r\n"},
                                         PieceEdgeCase{262129, "\r\n"},
                                         PieceEdgeCase{262130, "\r\n"}, PieceEdgeCase{262129, "\r"},
                                         PieceEdgeCase{262130, "\r"}, PieceEdgeCase{262129, "\n"},
                                         PieceEdgeCase{262130, "\n"}));

// Short reads may end anywhere, between the CR and the LF of a line end too.
TEST(ScriptText, PiecesOfAnySizeGiveTheItemsOfAWholeRead) {
    const std::string text = "Tasklane 3.0\r\nCopy a\r\nw\rb\n0\r\n\r\n\r\nX\r\n\r\n"
                             ";Delete x\n\n\n5\n\n\n\nIdle\r";
    for (std::size_t piece = 1; piece <= 9; ++piece) {
        TBatch batch;
        ASSERT_EQ(readScriptText(text, batch, piece), ScriptLoadResult::Loaded) << piece;
        ASSERT_EQ(batch.size(), 2u) << piece;
        EXPECT_EQ(scriptText(batch), "Tasklane 3.0\r\nCopy a\r\nw\r\nb\r\n0\r\n\r\n\r\nX\r\n"
                                     "Normal\r\n;Delete x\r\n\r\n\r\n5\r\n\r\n\r\n\r\nIdle\r\n")
            << piece;
    }
    TBatch untouched = {makeItem({})};
    EXPECT_EQ(readScriptText("Tasklane 3.1\r\n", untouched, 1), ScriptLoadResult::NotAScript);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(ScriptDocument, SaveAddsExtensionAndAFailedSaveKeepsEverything) {
    batch.CurrentFile = dir / "nightly";
    ASSERT_TRUE(batch.SaveBatchFile());
    EXPECT_EQ(batch.CurrentFile, dir / "nightly.tln");
    EXPECT_EQ(readFile(dir / "nightly.tln"), scriptText(batch.items()));

    const std::string before = readFile(dir / "nightly.tln");
    Config.Modified = true;
    batch.append(makeItem({.command = "Copy", .filename = "a", .parameter = "b"}));
    batch.CurrentFile = dir / "no-such-folder/x.tln";
    EXPECT_FALSE(batch.SaveBatchFile());
    EXPECT_EQ(sinks.messages.boxes.back(),
              (RecordingMessages::Box{
                  "error", "Save Error - file in use, no write rights or invalid filename!"}));
    EXPECT_EQ(batch.CurrentFile, dir / "no-such-folder/x.tln");
    EXPECT_TRUE(Config.Modified);
    EXPECT_EQ(batch.items().size(), 2u);
    EXPECT_EQ(readFile(dir / "nightly.tln"), before);
}

// ---- scripts written before UTF-8 ----------------------------------------------------------

// A script saved in Windows-1252: "café" is "caf" and the byte 0xE9, which is no UTF-8.
const std::string Cp1252Script =
    "Tasklane 3.0\r\nMakeDir C:\\caf\xE9\r\nC:\\\r\n-x\r\n0\r\n\r\n\r\n\r\nNormal\r\n";

// Windows reads such a line in the system's ANSI code page (Windows-1252 in Wine's English
// locale); Linux keeps its bytes, as it always did. Either way an unchanged script is written
// back as it came.
TEST_F(ScriptDocument, AScriptInTheAnsiCodePageIsWrittenBackAsItCame) {
    writeFile(dir / "legacy.tln", Cp1252Script);
    ASSERT_TRUE(load(dir / "legacy.tln").empty());
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch.at(0).Filename,
              onSystem(std::string("C:\\caf\xE9"), std::string("C:\\caf\xC3\xA9")));
    ASSERT_TRUE(batch.SaveBatchFile());
    EXPECT_EQ(readFile(dir / "legacy.tln"), Cp1252Script);
}

// A field changed in a script that came in the ANSI code page: saved in that code page where it
// holds the text and reading it back gives the same text, else in UTF-8.
struct AnsiFieldCase {
    std::string typed, savedOnLinux, savedOnWindows;
};
class AnsiScriptField : public ScriptDocument, public testing::WithParamInterface<AnsiFieldCase> {};

TEST_P(AnsiScriptField, IsSavedSoThatItReadsBackTheSame) {
    const AnsiFieldCase& c = GetParam();
    writeFile(dir / "legacy.tln", Cp1252Script);
    ASSERT_TRUE(load(dir / "legacy.tln").empty());
    ASSERT_TRUE(batch.setField(0, BatchField::Parameter, c.typed));
    ASSERT_TRUE(batch.SaveBatchFile());
    const auto lines = splitLines(readFile(dir / "legacy.tln"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "MakeDir C:\\caf\xE9"); // unchanged: its own bytes
    EXPECT_EQ(lines[3], onSystem(c.savedOnLinux, c.savedOnWindows));
    ASSERT_TRUE(load(dir / "legacy.tln").empty());
    EXPECT_EQ(batch.at(0).Parameter, c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnsiScriptField,
    testing::Values(AnsiFieldCase{"caf\xC3\xA9", "caf\xC3\xA9", "caf\xE9"},
                    AnsiFieldCase{"\xE2\x82\xAC 5", "\xE2\x82\xAC 5", "\x80 5"}, // the euro sign
                    // No place in Windows-1252 for this character: UTF-8.
                    AnsiFieldCase{"\xE4\xB8\xAD", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
                    // "Ã©" in Windows-1252 is C3 A9, which reads as UTF-8 "é": UTF-8.
                    AnsiFieldCase{"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
                    AnsiFieldCase{"-y", "-y", "-y"}),
    [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(ScriptDocument, AUtf8ScriptStaysUtf8) {
    const std::string utf8 = "Tasklane 3.0\r\nMakeDir "
                             "C:\\caf\xC3\xA9\r\n\r\n\xE2\x82\xAC\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
    writeFile(dir / "new.tln", utf8);
    ASSERT_TRUE(load(dir / "new.tln").empty());
    EXPECT_EQ(batch.at(0).Filename, "C:\\caf\xC3\xA9");
    ASSERT_TRUE(batch.SaveBatchFile());
    EXPECT_EQ(readFile(dir / "new.tln"), utf8);
}

// ---- line ends inside fields ---------------------------------------------------------------

// A field with a line end, and where: each field of an item in turn, CR or LF.
struct LineEndCase {
    const char* name;
    BatchField field;
    std::string value;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.name;
}

// A name that, written raw, would end the item early and start a hidden "MakeDir" item.
const std::string SmuggledItem = "report\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\nMakeDir %X%";

const auto LineEndCases = testing::Values(
    LineEndCase{"FilenameLf", BatchField::Filename, "nl\nname.sh"},
    LineEndCase{"FilenameSmuggledItem", BatchField::Filename, SmuggledItem},
    LineEndCase{"WorkingDirCr", BatchField::WorkingDir, "/tmp\r"},
    LineEndCase{"ParameterCrLf", BatchField::Parameter, "PASTE1\nPASTE2\r\nPASTE3"},
    LineEndCase{"CommandLf", BatchField::Command, "Copy\n"},
    LineEndCase{"PriorityLf", BatchField::Priority, "Normal\n"},
    LineEndCase{"MaxCr", BatchField::Max, "\rX"}, LineEndCase{"MinLf", BatchField::Min, "\n"},
    LineEndCase{"DelayCrLf", BatchField::Delay, "0\r\n5"},
    LineEndCase{"WaitLf", BatchField::Wait, "X\n"});

TBatchItem itemWith(BatchField field, const std::string& value) {
    TBatchItem item = makeItem({.command = "Copy", .filename = "/tmp/a", .parameter = "/tmp/b"});
    fieldOf(item, field) = value;
    return item;
}

class WriterLineEnd : public testing::TestWithParam<LineEndCase> {
  protected:
    TempDir dir;
};

// The save fails as any failed save does, and the script on disk stays whole.
TEST_P(WriterLineEnd, RefusesTheBatchAndKeepsTheOldFile) {
    const std::string path = dir / "kept.tln";
    const std::string before = scriptTextOf({{.command = "MakeDir", .filename = "/tmp/keep"}});
    writeFile(path, before);
    const TBatch batch = {makeItem({.filename = "first"}),
                          itemWith(GetParam().field, GetParam().value)};
    EXPECT_EQ(writeScriptFile(path, batch), std::errc::invalid_argument);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"kept.tln"});
    EXPECT_EQ(writeScriptFile(dir / "new.tln", batch), std::errc::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.tln"));
}

INSTANTIATE_TEST_SUITE_P(Fields, WriterLineEnd, LineEndCases,
                         [](const auto& p) { return std::string(p.param.name); });

// Records every change a batch announces.
class ChangeLog : public BatchObserver {
  public:
    void batchAboutToChange(const BatchChange&) override { ++announced; }
    void batchChanged(const BatchChange&) override { ++done; }
    int announced = 0;
    int done = 0;
};

class DocumentLineEnd : public testing::TestWithParam<LineEndCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(batch.replaceAll({makeItem({.command = "Copy", .filename = "/tmp/a"})}));
        batch.addObserver(&log);
    }
    void TearDown() override { batch.removeObserver(&log); }
    void expectUnchanged() {
        EXPECT_EQ(batch.items().toBatch(),
                  TBatch{makeItem({.command = "Copy", .filename = "/tmp/a"})});
        EXPECT_EQ(log.announced, 0);
        EXPECT_EQ(log.done, 0);
    }

    BatchDocument batch;
    ChangeLog log;
};

// Every way of putting text into a field refuses the line end, tells no observer and changes
// nothing, so no edit can make a batch the script file cannot hold.
TEST_P(DocumentLineEnd, EveryOperationThatSetsAFieldRefusesIt) {
    const TBatchItem item = itemWith(GetParam().field, GetParam().value);
    EXPECT_FALSE(batch.setField(0, GetParam().field, GetParam().value));
    expectUnchanged();
    EXPECT_FALSE(batch.append(item));
    expectUnchanged();
    EXPECT_FALSE(batch.insert(0, item));
    expectUnchanged();
    EXPECT_FALSE(batch.replaceAll({makeItem({.filename = "fine"}), item}));
    expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Fields, DocumentLineEnd, LineEndCases,
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DocumentFields, TextWithoutLineEndsIsTakenAsItStands) {
    BatchDocument batch;
    ASSERT_TRUE(batch.append(makeItem({.filename = "a"})));
    EXPECT_TRUE(batch.setField(0, BatchField::Filename, "tab\there \x01 caf\xE9"));
    EXPECT_EQ(batch.at(0).Filename, "tab\there \x01 caf\xE9");
}

// ---- the POSIX rules: users, mode bits and pipes -------------------------------------------
#ifndef _WIN32
#include "support/ordinaryuser.h"

#include <sys/stat.h>

// A pipe nobody writes to would hang the start.
TEST_F(ScriptDocument, PipesAreNotRead) {
    ASSERT_EQ(::mkfifo((dir / "pipe.tln").c_str(), 0600), 0);
    expectFailedLoad(dir / "pipe.tln", "Load Error - file probably in use!");
}

TEST_F(ScriptDocument, UnreadableForAnOrdinaryUser) {
    writeFile(dir / "private.tln", "Tasklane 3.0\r\n");
    // Root's file is private; an ordinary user running the suite takes the right from itself.
    ASSERT_EQ(::chmod((dir / "private.tln").c_str(), ::geteuid() == 0 ? 0600 : 0000), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string path = dir / "private.tln";
    const int code = runAsOrdinaryUser([&] {
        TBatch loaded;
        return static_cast<int>(readScriptFile(path, loaded));
    });
    EXPECT_EQ(code, static_cast<int>(ScriptLoadResult::Unreadable));
}

TEST_F(ScriptDocument, FailedSaveLeavesTheOldScriptWholeForAnOrdinaryUser) {
    const std::string path = dir / "job.tln";
    writeFile(path, "Tasklane 3.0\r\nold\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    const std::string before = readFile(path);
    // The file may be written but its folder not: an atomic save cannot place its new copy.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const int code = runAsOrdinaryUser([&] {
        return writeScriptFile(path, {makeItem({.command = "Run", .filename = "new"})}) ? 0 : 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "job.tln");
}

TEST_F(ScriptDocument, SavingKeepsTheScriptsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    const std::string path = dir / "owned.tln";
    writeFile(path, scriptTextOf({{.filename = "old"}}));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    batch.CurrentFile = path;
    ASSERT_TRUE(batch.SaveBatchFile());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(path), scriptTextOf({{.filename = "previous"}}));
}
#endif
