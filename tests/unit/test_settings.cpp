/*
 * Tests the settings store: loading defaults and values from the settings file, saving through
 * Reg_SaveConfig, and how IniFile handles bytes and code pages. Each test points ProgramDir and
 * XDG_CONFIG_HOME at a fresh temporary folder, records message boxes instead of showing them, and
 * calls open() to simulate a program start (Reg_Close, Reg_init, Reg_LoadConfig). The test reads
 * back what a save wrote with its own helpers (keyLines, onlyCrLf, valueIn), so a fault in the
 * program's reader cannot hide a fault in its writer. The POSIX block checks where the file is
 * placed and how pipes, mode bits and other users' folders are handled, running some steps in a
 * child as an ordinary user whose exit code carries the result.
 */
#include "common/data.h"
#include "common/textlines.h"
#include "platform/clock.h"
#include "settings/config.h"
#include "settings/inifile.h"
#include "settings/registry.h"
#include "support/onsystem.h"
#include "support/recordingsinks.h"
#include "support/scopedenv.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// N counts the literal's terminating NUL, so N - 1 keeps every written byte, embedded NULs
// included, which the const char* constructor would cut off; bytes("1\0") has N = 3 and gives "1"
// plus one NUL, size 2.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1); // NUL bytes inside included
}

std::int32_t today() {
    // The day number of the local time now, narrowed to 32 bits, which is what a missing or
    // unreadable InstallDate must equal.
    return static_cast<std::int32_t>(platform::localTimeNow().dayNumber);
}

// The lines of a settings file without its blank lines, the "Time" value masked.
std::vector<std::string> keyLines(const std::string& text) {
    std::vector<std::string> lines;
    for (auto& line : splitLines(text)) {
        // rfind at position 0 is a prefix test; the size check leaves a bare "Time=" with no value
        // unmasked, so an empty time would show up as a mismatch.
        if (line.rfind("Time=", 0) == 0 && line.size() > 5) {
            line = "Time=*";
        }
        // Blank lines are dropped, so tests on this list say nothing about where blank lines sit.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Every line break of a file the program wrote is CR LF.
bool onlyCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A LF at index 0 or after anything other than CR fails; an empty text passes.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
        // A CR at the very end or before anything other than LF fails, so a file using bare CR
        // breaks is caught too.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return false;
        }
    }
    return true;
}

// A value as the file holds it, read without the program's own reader.
std::optional<std::string> valueIn(const std::string& text, const std::string& section,
                                   const std::string& key) {
    std::string current;
    for (const auto& line : splitLines(text)) {
        if (!line.empty() && line.front() == '[') {
            // The section name is everything between the first and last characters, without
            // trimming, so "[Options]x" would be taken as "Options]".
            current = line.substr(1, line.size() - 2);
        } else if (current == section && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    // nullopt means the key never appears in that section, which tests use to show a key was not
    // written.
    return std::nullopt;
}

// The head of a freshly written file as keyLines returns it, with the save's time masked.
const std::vector<std::string> kInformationKeys = {
    "[Information]", "Version=Tasklane 4 - 4.3.0.0", "VersionNumber=400",
    std::string("GetTasklaneAt=") + HomePageAddress, "Time=*"};

// Each test gets its own program folder and configuration folder.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved so TearDown can restore the global for the next test; the replacement ends in a
        // slash, as every ProgramDir in these tests does.
        savedProgramDir_ = ProgramDir;
        ProgramDir = dir.path() + "/";
        // A "config" subfolder that does not exist yet, so any test finding it afterwards knows
        // the program made it.
        env.set("XDG_CONFIG_HOME", dir / "config");
        Messages = &messages;
    }
    void TearDown() override {
        // Closed before the globals it may still use are restored.
        Reg_Close();
        Messages = nullptr;
        ProgramDir = savedProgramDir_;
    }
    void open() {
        // Closing first makes each call a fresh start that rereads the file from disk.
        Reg_Close();
        Reg_init();
        Reg_LoadConfig();
    }
    // The settings file beside the program, directly in the test folder.
    std::string iniPath() const { return dir / "Tasklane.ini"; }

    SharedState state;
    TempDir dir;
    RecordingMessages messages;
    ScopedEnv env;

  private:
    std::string savedProgramDir_;
};

// What a load must give when there is no usable file: Version is empty and InstallDate is today.
void expectDefaults(const TConfig& c) {
    EXPECT_EQ(c.Version, "");
    EXPECT_EQ(c.VersionNumber, 400);
    EXPECT_TRUE(c.FirstRun);
    EXPECT_FALSE(c.DonationDoNotBother);
    EXPECT_EQ(c.DonationShownCount, 0);
    EXPECT_EQ(c.InstallDate, today());
    EXPECT_EQ(c.Count, 0);
    EXPECT_TRUE(c.ShowSplash);
    EXPECT_TRUE(c.ShowProgress);
    EXPECT_TRUE(c.ShowMess);
    EXPECT_TRUE(c.Small);
    EXPECT_EQ(c.Left, 10);
    EXPECT_EQ(c.Top, 10);
    EXPECT_EQ(c.Width, 640);
    EXPECT_EQ(c.Height, 450);
    EXPECT_EQ(c.ProgressLeft, -1);
    EXPECT_EQ(c.ProgressTop, -1);
}

TEST_F(SettingsStore, MissingFileGivesEveryDefaultAndOpeningTouchesNothing) {
    // These flags are not stored, so a load without a file must leave them set; Count, which is
    // stored, must be reset from 77 to 0.
    Config.Modified = Config.ItemCopied = Config.Filling = true; // not stored: left alone
    Config.Count = 77;
    open();
    expectDefaults(Config);
    EXPECT_TRUE(Config.Modified && Config.ItemCopied && Config.Filling);
    // Opening alone creates no file or folder in the test folder.
    EXPECT_THAT(entriesOf(dir.path()), IsEmpty());
    EXPECT_EQ(ProgramFilesDir, onSystem<std::string>("/opt/", "C:\\Program Files\\"));
    // A column width that is not stored gives back the width passed in.
    EXPECT_EQ(Reg_ReadColumnWidth(3, 123), 123);
    EXPECT_THAT(Reg_ReadRecentFiles(), IsEmpty());
}

TEST_F(SettingsStore, QuotedValuesAreReadWithoutTheirQuotes) {
    // "Left= \"25\" " shows blanks around a value are dropped before its quotes; key 0 has only an
    // opening quote, and key 1 holds an empty pair, which the recent-files list leaves out.
    writeFile(iniPath(), "[Options]\r\nShowMess=\"0\"\r\nSmall='0'\r\n[Form]\r\nLeft= \"25\" \r\n"
                         "[Recent Files]\r\n0=\"/a b.tln\r\n1=\"\"\r\n");
    open();
    EXPECT_FALSE(Config.ShowMess);
    EXPECT_FALSE(Config.Small);
    EXPECT_EQ(Config.Left, 25);
    // Only a pair is taken off; an empty pair is an empty value.
    EXPECT_EQ(Reg_ReadRecentFiles(), (std::vector<std::string>{"\"/a b.tln"}));
}

TEST_F(SettingsStore, NewFileHoldsEveryKeyInOrderAndReadsBack) {
    open();
    Config.Count = 12;
    Config.ShowSplash = false;
    Config.ShowMess = false;
    Config.InstallDate = 45000;
    Config.DonationShownCount = 3;
    Config.DonationDoNotBother = true;
    // The file must get the editor's place (20, 30, 800, 600), not these ones, so the Form keys
    // come from the EditorPlace argument while ProgressLeft still comes from Config.
    Config.Left = Config.Top = Config.Width = Config.Height = 1; // the window's place counts
    Config.ProgressLeft = 70;
    EditorPlace editor;
    editor.Left = 20;
    editor.Top = 30;
    editor.Width = 800;
    editor.Height = 600;
    editor.ColumnWidths = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    editor.RecentFiles = {"/home/u/a.tln", "/srv/b c.tln"};
    ASSERT_TRUE(Reg_SaveConfig(editor));

    const std::string text = readFile(iniPath());
    // Every line break of a new file is CR LF.
    EXPECT_TRUE(onlyCrLf(text));
    // In a new file Count follows the Information keys; FirstRun is written as 0 even though
    // Config still holds the default true.
    std::vector<std::string> expected = kInformationKeys;
    for (const char* line : {"Count=12",
                             "[Options]",
                             "ShowSplash=0",
                             "ShowProgress=1",
                             "ShowMess=0",
                             "Small=1",
                             "FirstRun=0",
                             "InstallDate=45000",
                             "DonationShownCount=3",
                             "DonationDoNotBother=1",
                             "[Form]",
                             "Left=20",
                             "Top=30",
                             "Width=800",
                             "Height=600",
                             "ProgressLeft=70",
                             "ProgressTop=-1",
                             "Column0=1",
                             "Column1=2",
                             "Column2=3",
                             "Column3=4",
                             "Column4=5",
                             "Column5=6",
                             "Column6=7",
                             "Column7=8",
                             "Column8=9",
                             "[Recent Files]",
                             "0=/home/u/a.tln",
                             "1=/srv/b c.tln"}) {
        expected.emplace_back(line);
    }
    EXPECT_THAT(keyLines(text), ElementsAreArray(expected));

    // A blank TConfig and a fresh start prove every value below came from the file.
    Config = TConfig{};
    open();
    EXPECT_EQ(Config.Version, "Tasklane 4 - 4.3.0.0");
    EXPECT_FALSE(Config.FirstRun);
    EXPECT_EQ(Config.Count, 12);
    EXPECT_FALSE(Config.ShowSplash);
    EXPECT_TRUE(Config.ShowProgress);
    EXPECT_FALSE(Config.ShowMess);
    EXPECT_EQ(Config.InstallDate, 45000);
    EXPECT_EQ(Config.DonationShownCount, 3);
    EXPECT_TRUE(Config.DonationDoNotBother);
    EXPECT_EQ(Config.Left, 20);
    EXPECT_EQ(Config.Top, 30);
    EXPECT_EQ(Config.Width, 800);
    EXPECT_EQ(Config.Height, 600);
    EXPECT_EQ(Config.ProgressLeft, 70);
    EXPECT_EQ(Config.ProgressTop, -1);
    for (int column = 0; column < 9; ++column) {
        // The fallback -5 is never returned because all nine columns are stored, column i holding
        // i + 1.
        EXPECT_EQ(Reg_ReadColumnWidth(column, -5), column + 1);
    }
    EXPECT_THAT(Reg_ReadRecentFiles(), ElementsAreArray(editor.RecentFiles));
}

TEST_F(SettingsStore, TimeIsTheLocalDateAndTimeOfTheSave) {
    open();
    ASSERT_TRUE(Reg_SaveConfig(EditorPlace{}));
    const auto now = platform::localTimeNow();
    const auto time = valueIn(readFile(iniPath()), "Information", "Time");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->rfind(now.shortDate + " ", 0), 0u) << *time;
    EXPECT_GT(time->size(), now.shortDate.size() + 1);
}

TEST_F(SettingsStore, VersionNumberIsAlways400AndFirstRunAlwaysWrittenFalse) {
    writeFile(iniPath(), "[Information]\r\nVersion=old\r\nVersionNumber=123\r\n"
                         "[Options]\r\nFirstRun=1\r\n");
    open();
    // Loading reports whatever the file holds, yet the save below writes the fixed version, 400,
    // and FirstRun=0 regardless.
    EXPECT_EQ(Config.Version, "old");
    EXPECT_EQ(Config.VersionNumber, 123);
    EXPECT_TRUE(Config.FirstRun);
    ASSERT_TRUE(Reg_SaveConfig(EditorPlace{}));
    const std::string text = readFile(iniPath());
    EXPECT_EQ(valueIn(text, "Information", "VersionNumber"), "400");
    EXPECT_EQ(valueIn(text, "Information", "Version"), "Tasklane 4 - 4.3.0.0");
    EXPECT_EQ(valueIn(text, "Options", "FirstRun"), "0");
}

TEST_F(SettingsStore, NamesOfSectionsAndKeysIgnoreLetterCase) {
    // Sections and keys are found whatever their letter case.
    writeFile(iniPath(), "[OPTIONS]\r\nshowsplash=0\r\n[form]\r\nWIDTH=900\r\n");
    open();
    EXPECT_FALSE(Config.ShowSplash);
    EXPECT_EQ(Config.Width, 900);
}

TEST_F(SettingsStore, InstallDateThatIsNotANumberIsToday) {
    // An unreadable InstallDate gives today, not 0.
    writeFile(iniPath(), "[Options]\r\nInstallDate=soon\r\n");
    open();
    EXPECT_EQ(Config.InstallDate, today());
}

struct ValueCase {
    std::string text;
    std::int32_t count;  // "Count", default 0
    bool splash;         // "ShowSplash", default true
    std::int32_t column; // "Column0" read with 55 as the current width
};

// One text is stored under three keys at once, showing how each kind of value reads it.
class SettingsValue : public SettingsStore, public ::testing::WithParamInterface<ValueCase> {};

// When the text is not a usable number each key falls back: Count to 0, ShowSplash to true,
// Column0 to the width passed in, 55.
TEST_P(SettingsValue, IsReadAsNumberOrGivesTheDefault) {
    const ValueCase& c = GetParam();
    writeFile(iniPath(), "[Information]\r\nCount=" + c.text + "\r\n[Options]\r\nShowSplash=" +
                             c.text + "\r\n[Form]\r\nColumn0=" + c.text + "\r\n");
    open();
    EXPECT_EQ(Config.Count, c.count);
    EXPECT_EQ(Config.ShowSplash, c.splash);
    EXPECT_EQ(Reg_ReadColumnWidth(0, 55), c.column);
}

// Worked cases: "0x1F" reads as hex 31; "0xFFFFFFFF" fits 32 bits and wraps to -1; "0x1FFFFFFFF"
// and "99999999999" exceed 32 bits and give the default; a sign before hex, a double sign,
// trailing letters, a fraction, or an embedded NUL also give the default. ShowSplash is false only
// for a value that reads as zero, such as "0" or "0x0".
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsValue,
    ::testing::Values(ValueCase{"5", 5, true, 5}, ValueCase{"0", 0, false, 0},
                      ValueCase{"-3", -3, true, -3}, ValueCase{"+4", 4, true, 4},
                      ValueCase{"  7  ", 7, true, 7}, ValueCase{"2", 2, true, 2},
                      ValueCase{"0x1F", 31, true, 31}, ValueCase{"0X10", 16, true, 16},
                      ValueCase{"0x0", 0, false, 0}, ValueCase{"0xFFFFFFFF", -1, true, -1},
                      ValueCase{"2147483647", INT32_MAX, true, INT32_MAX},
                      ValueCase{"-2147483648", INT32_MIN, true, INT32_MIN},
                      ValueCase{"abc", 0, true, 55}, ValueCase{"12abc", 0, true, 55},
                      ValueCase{"1.5", 0, true, 55}, ValueCase{"", 0, true, 55},
                      ValueCase{"0x", 0, true, 55}, ValueCase{"0xZZ", 0, true, 55},
                      ValueCase{"0x1FFFFFFFF", 0, true, 55}, ValueCase{"-0x5", 0, true, 55},
                      ValueCase{"99999999999", 0, true, 55}, ValueCase{"+-1", 0, true, 55},
                      ValueCase{bytes("1\0"), 0, true, 55}, ValueCase{bytes("\0"), 0, true, 55}));

// Keys already in the file are updated on their own line (Count 3 becomes 4); known keys that are
// missing are added at the end of their section; the missing Form section is added at the end of
// the file; comments, unknown sections, unknown keys and lines without '=' keep their place.
TEST_F(SettingsStore, LinesSectionsAndKeysTheProgramDoesNotKnowStayInPlace) {
    writeFile(iniPath(), "; written by hand\r\n"
                         "[Information]\r\n"
                         "Count=3\r\n"
                         "Comment=keep me\r\n"
                         "\r\n"
                         "[Mine]\r\n"
                         "alpha=1\r\n"
                         "a line without equals\r\n"
                         "\r\n"
                         "[Options]\r\n"
                         "ShowSplash=0\r\n"
                         "Unknown=yes\r\n"
                         "[Recent Files]\r\n"
                         "0=/old/zero.tln\r\n");
    open();
    ++Config.Count;
    EditorPlace editor;
    editor.RecentFiles = {"/new.tln"};
    ASSERT_TRUE(Reg_SaveConfig(editor));

    // The Form values and column widths here are those of a default EditorPlace, since only its
    // recent files were set.
    const std::vector<std::string> expected = {
        "; written by hand",
        "[Information]",
        "Count=4",
        "Comment=keep me",
        "Version=Tasklane 4 - 4.3.0.0",
        "VersionNumber=400",
        std::string("GetTasklaneAt=") + HomePageAddress,
        "Time=*",
        "[Mine]",
        "alpha=1",
        "a line without equals",
        "[Options]",
        "ShowSplash=0",
        "Unknown=yes",
        "ShowProgress=1",
        "ShowMess=1",
        "Small=1",
        "FirstRun=0",
        "InstallDate=" + std::to_string(today()),
        "DonationShownCount=0",
        "DonationDoNotBother=0",
        "[Recent Files]",
        "0=/new.tln",
        "[Form]",
        "Left=10",
        "Top=10",
        "Width=640",
        "Height=450",
        "ProgressLeft=-1",
        "ProgressTop=-1",
        "Column0=60",
        "Column1=165",
        "Column2=100",
        "Column3=100",
        "Column4=46",
        "Column5=32",
        "Column6=32",
        "Column7=39",
        "Column8=34",
    };
    const std::string text = readFile(iniPath());
    EXPECT_THAT(keyLines(text), ElementsAreArray(expected));
    EXPECT_TRUE(onlyCrLf(text));
}

TEST_F(SettingsStore, FewerRecentFilesLeaveTheHigherKeysAsTheyWere) {
    std::string text = "[Recent Files]\r\n";
    for (int i = 0; i < 9; ++i) {
        text += std::to_string(i) + "=/old/" + std::to_string(i) + ".tln\r\n";
    }
    writeFile(iniPath(), text);
    open();
    // All nine keys 0 to 8 are read back.
    EXPECT_EQ(Reg_ReadRecentFiles().size(), 9u);

    EditorPlace editor;
    for (int i = 0; i < 7; ++i) {
        editor.RecentFiles.push_back("/new/" + std::to_string(i) + ".tln");
    }
    // Saving seven files overwrites keys 0 to 6 only, so keys 7 and 8 from the old file are read
    // back after them.
    ASSERT_TRUE(Reg_SaveConfig(editor));
    open();
    std::vector<std::string> expected = editor.RecentFiles;
    expected.push_back("/old/7.tln");
    expected.push_back("/old/8.tln");
    EXPECT_THAT(Reg_ReadRecentFiles(), ElementsAreArray(expected));
}

TEST_F(SettingsStore, AtMostNineRecentFilesAreWritten) {
    open();
    EditorPlace editor;
    // Twelve files are offered, but only keys 0 to 8 may appear.
    for (int i = 0; i < 12; ++i) {
        editor.RecentFiles.push_back("/f" + std::to_string(i));
    }
    ASSERT_TRUE(Reg_SaveConfig(editor));
    const std::string text = readFile(iniPath());
    EXPECT_EQ(valueIn(text, "Recent Files", "8"), "/f8");
    EXPECT_FALSE(valueIn(text, "Recent Files", "9"));
}

// Reading drops blanks around a value and a pair of quotes enclosing it, so such values are
// written in double quotes. Found by fuzzing: a recent file whose name ends in a blank.
TEST_F(SettingsStore, RecentFilesWithBlanksOrQuotesAtTheirEndsReadBackWhole) {
    open();
    EditorPlace editor;
    // Values that begin or end with a blank or a quote are wrapped in double quotes; "\"/half.tln"
    // is written as it is because a lone opening quote survives reading, and "/mid \"q\" .tln"
    // needs nothing since its ends are plain.
    editor.RecentFiles = {"/jobs/nightly.tln ", "\t/lead.tln", "'/q.tln'",
                          "\"/dq.tln\"",        "\"/half.tln", "/mid \"q\" .tln"};
    ASSERT_TRUE(Reg_SaveConfig(editor));
    const std::string text = readFile(iniPath());
    EXPECT_EQ(valueIn(text, "Recent Files", "0"), "\"/jobs/nightly.tln \"");
    EXPECT_EQ(valueIn(text, "Recent Files", "1"), "\"\t/lead.tln\"");
    EXPECT_EQ(valueIn(text, "Recent Files", "2"), "\"'/q.tln'\"");
    EXPECT_EQ(valueIn(text, "Recent Files", "3"), "\"\"/dq.tln\"\"");
    EXPECT_EQ(valueIn(text, "Recent Files", "4"), "\"/half.tln");
    EXPECT_EQ(valueIn(text, "Recent Files", "5"), "/mid \"q\" .tln");
    open();
    EXPECT_THAT(Reg_ReadRecentFiles(), ElementsAreArray(editor.RecentFiles));
}

TEST_F(SettingsStore, ReadOnlySettingsFileEndsTheSaveSilentlyAndStaysWhole) {
    const std::string before = "[Information]\r\nCount=5\r\n";
    writeFile(iniPath(), before);
    // Read-only for everyone, so writing the file fails for the test's user.
    fs::permissions(iniPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    open();
    Config.Count = 6;
    // The save reports failure without showing a message box and leaves the old text byte for
    // byte.
    EXPECT_FALSE(Reg_SaveConfig(EditorPlace{}));
    EXPECT_EQ(readFile(iniPath()), before);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAreArray({"Tasklane.ini"})); // no temporary left
    EXPECT_THAT(messages.boxes, IsEmpty());
}

TEST_F(SettingsStore, SettingsFileThatIsAFolderGivesDefaultsAndIsNotReplaced) {
    // A folder under the settings file's name, with content that must survive.
    fs::create_directory(iniPath());
    writeFile(dir / "Tasklane.ini/inside", "x");
    open();
    expectDefaults(Config);
    // Saving fails rather than removing or replacing the folder.
    EXPECT_FALSE(Reg_SaveConfig(EditorPlace{}));
    EXPECT_EQ(readFile(dir / "Tasklane.ini/inside"), "x");
    EXPECT_THAT(messages.boxes, IsEmpty());
}

TEST_F(SettingsStore, LineBreakInARecentFileCannotForgeKeys) {
    open();
    EditorPlace editor;
    editor.RecentFiles = {"/a.tln", "/b\r\n[Options]\r\nShowSplash=0\n.tln", "/c.tln"};
    // The save fails at the key holding line breaks: key 0 is already written, later keys are not,
    // and the text meant to look like a forged ShowSplash line appears nowhere in the file.
    EXPECT_FALSE(Reg_SaveConfig(editor));
    const std::string text = readFile(iniPath());
    EXPECT_EQ(valueIn(text, "Recent Files", "0"), "/a.tln");
    EXPECT_FALSE(valueIn(text, "Recent Files", "1"));
    EXPECT_FALSE(valueIn(text, "Recent Files", "2")); // the save ended at the failed key
    EXPECT_EQ(valueIn(text, "Options", "ShowSplash"), "1");
    EXPECT_EQ(text.find("ShowSplash=0"), std::string::npos);
    EXPECT_THAT(messages.boxes, IsEmpty());
}

// Settings files full of garbage: nothing is understood, nothing crashes, and what was there
// stays in the file after a save.
struct GarbageCase {
    // Used as the test's name by the name generator at the end of the instantiation.
    std::string name;
    // Builds the junk on demand, so each large case is made only when its test runs.
    std::string (*contents)();
};

class GarbageSettings : public SettingsStore, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageSettings, LoadsDefaultsAndSavesAroundIt) {
    // The same junk must load as defaults, take a save, and still be in the file afterwards.
    const std::string junk = GetParam().contents();
    writeFile(iniPath(), junk);
    open();
    expectDefaults(Config);
    EXPECT_THAT(Reg_ReadRecentFiles(), IsEmpty());
    EXPECT_EQ(Reg_ReadColumnWidth(0, 61), 61);

    Config.Count = 9;
    ASSERT_TRUE(Reg_SaveConfig(EditorPlace{}));
    Config = TConfig{};
    open();
    // The program's own keys are readable after being saved around the junk.
    EXPECT_EQ(Config.Count, 9);
    EXPECT_FALSE(Config.FirstRun);

    // The old lines are all still there, in their order.
    const auto before = splitLines(junk);
    const auto after = splitLines(readFile(iniPath()));
    auto it = after.begin();
    for (const auto& line : before) {
        // Each search starts after the previous match, so old lines must appear in their old
        // order, with new lines allowed between them.
        it = std::find(it, after.end(), line);
        ASSERT_NE(it, after.end()) << "lost a line of " << line.size() << " bytes";
        ++it;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Junk, GarbageSettings,
    ::testing::Values(GarbageCase{"BinaryJunk",
                                  [] {
                                      // A fixed seed gives the same 64 KiB of junk on every run.
                                      std::mt19937 random(7);
                                      std::string s(64 * 1024, '\0');
                                      for (auto& c : s) {
                                          c = static_cast<char>(random() % 256);
                                          if (c == '[') {
                                              c = '{'; // keep junk from forming a section by chance
                                          }
                                      }
                                      return s;
                                  }},
                      GarbageCase{"NulBytes", [] { return std::string(4096, '\0'); }},
                      GarbageCase{"HugeLine", [] { return std::string(2 * 1024 * 1024, 'x'); }},
                      GarbageCase{"BrokenSectionsAndKeys",
                                  [] {
                                      // Lone CRs as breaks, headers without names or closing
                                      // brackets, a header with text after it, keys without names
                                      // or values, and NUL bytes in lines; bytes keeps the NULs.
                                      return bytes("[\r]\r[]\r[=]=\r=\r==\r[Options\rShowSplash\r"
                                                   "[Options]x\r\0[Options]\0\r=0\r");
                                  }}),
    [](const auto& p) { return p.param.name; });

// ---- the POSIX rules: pipes, mode bits, users and the XDG folders ---------------------------
#ifndef _WIN32
} // namespace
#include "support/ordinaryuser.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
namespace {

// A settings file that is a pipe nobody writes to would hang every start: it is not read, the
// defaults hold, and it is never replaced by a save.
TEST_F(SettingsStore, APipeInsteadOfTheFileGivesTheDefaults) {
    // A named pipe nobody writes to takes the settings file's place.
    ASSERT_EQ(::mkfifo(iniPath().c_str(), 0600), 0);
    Config.Count = 77;
    open();
    expectDefaults(Config);
    // The save fails and lstat shows the pipe still there, not replaced by a regular file.
    EXPECT_FALSE(Reg_SaveConfig(EditorPlace{}));
    struct stat st {};
    ASSERT_EQ(::lstat(iniPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SettingsStore, UnwritableFallbackFolderEndsTheSaveSilently) {
    // The program "folder" is a file, so the configuration folder is used; its parent is a
    // file too, so not even the folder can be made.
    writeFile(dir / "program", "not a folder");
    writeFile(dir / "plain", "keep");
    // A path under a regular file, so the program folder cannot be used.
    ProgramDir = dir / "program/";
    env.set("XDG_CONFIG_HOME", dir / "plain");
    open();
    expectDefaults(Config);
    EXPECT_FALSE(Reg_SaveConfig(EditorPlace{}));
    EXPECT_EQ(readFile(dir / "plain"), "keep");
    // Nothing new appears in the test folder, not even a configuration folder.
    EXPECT_THAT(entriesOf(dir.path()), ElementsAreArray({"plain", "program"}));
    EXPECT_THAT(messages.boxes, IsEmpty());
}

// A save replaces the settings file once, however many keys it writes: the editor saves at
// every close. The folder is watched for files renamed into it.
TEST_F(SettingsStore, ASaveReplacesTheFileOnce) {
    open();
    EditorPlace editor;
    editor.RecentFiles = {"/a.tln", "/b.tln", "/c.tln"};
    editor.ColumnWidths = {100, 80, 80, 80, 80, 80, 80, 80, 80};
    // Non-blocking, so read returns -1 once the queue is empty, which ends the loop below.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_TO | IN_CREATE), 0);
    ASSERT_TRUE(Reg_SaveConfig(editor));
    int replacements = 0;
    // Aligned so the buffer can be read as inotify_event headers.
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Only renames onto the settings file count; other created or moved names are ignored.
            if ((event->mask & IN_MOVED_TO) != 0 && std::string(event->name) == "Tasklane.ini") {
                ++replacements;
            }
            // Each event is its header plus len bytes of name, so events have varying length.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Exactly one rename, and the file still holds the last recent file and column.
    EXPECT_EQ(replacements, 1);
    const std::string text = readFile(iniPath());
    EXPECT_EQ(valueIn(text, "Recent Files", "2"), "/c.tln");
    EXPECT_EQ(valueIn(text, "Form", "Column8"), "80");
}

// Builds the folders the ordinary-user cases share: a program folder the child cannot write
// and a configuration folder, each with a settings file.
class SettingsAsOrdinaryUser : public SettingsStore {
  protected:
    void SetUp() override {
        SettingsStore::SetUp();
        // Lets the ordinary user enter the test folder.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        fs::create_directories(dir / "prog");
        writeFile(programIni(), programIniText);
        ASSERT_EQ(::chmod(programIni().c_str(), 0644), 0);
        // Read and enter only, so nobody without root's powers can create files in the program
        // folder.
        ASSERT_EQ(::chmod((dir / "prog").c_str(), 0555), 0);
        ProgramDir = dir / "prog/";
        env.set("XDG_CONFIG_HOME", dir / "cfg");
        fs::create_directories(dir / "cfg");
    }
    std::string programIni() const { return dir / "prog/Tasklane.ini"; }
    // The configuration-folder settings file: Tasklane/Tasklane.ini under XDG_CONFIG_HOME.
    std::string fallbackIni() const { return dir / "cfg/Tasklane/Tasklane.ini"; }
    const std::string programIniText = "[Information]\r\nCount=5\r\n";
};

TEST_F(SettingsAsOrdinaryUser, UnwritableProgramFolderUsesTheConfigurationFolder) {
    // The child may create the Tasklane folder here.
    ASSERT_EQ(::chmod((dir / "cfg").c_str(), 0777), 0);
    // Each failure has its own exit code, the only way the child's result reaches the test.
    const int result = runAsOrdinaryUser([] {
        Config = TConfig{};
        Reg_init();
        Reg_LoadConfig();
        // Count 5 would mean the unwritable program folder's file was read.
        if (Config.Count != 0) {
            return 1; // the program folder's file must not be read
        }
        Config.Count = 42;
        return Reg_SaveConfig(EditorPlace{}) ? 0 : 2;
    });
    ASSERT_EQ(result, 0);
    // The program folder's file and its folder are untouched.
    EXPECT_EQ(readFile(programIni()), programIniText);
    EXPECT_THAT(entriesOf(dir / "prog"), ElementsAreArray({"Tasklane.ini"}));
    const std::string text = readFile(fallbackIni());
    EXPECT_EQ(valueIn(text, "Information", "Count"), "42");
    EXPECT_EQ(valueIn(text, "Options", "FirstRun"), "0");

    // The next start finds its settings there again.
    const int second = runAsOrdinaryUser([] {
        Config = TConfig{};
        Reg_init();
        Reg_LoadConfig();
        return Config.Count == 42 && !Config.FirstRun ? 0 : 3;
    });
    EXPECT_EQ(second, 0);
}

TEST_F(SettingsAsOrdinaryUser, ReadOnlyFolderEndsTheSaveAndLeavesTheFileWhole) {
    const std::string before = "[Options]\r\nShowSplash=0\r\nMine=1\r\n";
    fs::create_directories(dir / "cfg/Tasklane");
    writeFile(fallbackIni(), before);
    // The file itself is writable for everyone, while both folders above it are read and enter
    // only.
    ASSERT_EQ(::chmod(fallbackIni().c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir / "cfg/Tasklane").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((dir / "cfg").c_str(), 0555), 0);
    const int result = runAsOrdinaryUser([] {
        // Recorded inside the child, since message boxes cannot be checked from the parent.
        RecordingMessages boxes;
        Messages = &boxes;
        Config = TConfig{};
        Reg_init();
        Reg_LoadConfig();
        if (Config.ShowSplash) {
            return 1;
        }
        Config.Count = 9;
        // The save must fail even though the file is writable, so that changing it is refused when
        // its folder cannot be written.
        if (Reg_SaveConfig(EditorPlace{})) {
            return 2;
        }
        return boxes.boxes.empty() ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(fallbackIni()), before);
    // No temporary or other file is left beside the old one.
    EXPECT_THAT(entriesOf(dir / "cfg/Tasklane"), ElementsAreArray({"Tasklane.ini"}));
    EXPECT_EQ(readFile(programIni()), programIniText);
}

// Where the settings of a program in this folder go: beside it only for a copy unpacked in a
// folder of the user's own; an installation, a system folder or another user's folder never
// gets the file, whoever runs the program, root included.
struct PlaceCase {
    const char* name;
    std::string programFolder; // under the test's folder, or absolute
    bool installation;         // the prefix's share folder holds the help pages
    bool ordinaryUser;         // run without root's powers
    bool ownedByTheRunner;     // the program folder belongs to whoever runs it
    // Whether the settings file is expected beside the program instead of in the configuration
    // folder.
    bool beside;
};
// Makes gtest print a case by its name.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}
class SettingsPlace : public SettingsStore, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlace, BesideTheProgramOnlyForACopyOfTheUsersOwn) {
    const PlaceCase& c = GetParam();
    // An absolute folder is used as it stands, without creating or changing it.
    const bool absolute = c.programFolder.front() == '/';
    const std::string folder = absolute ? c.programFolder : dir / c.programFolder;
    if (!absolute) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        fs::create_directories(folder);
        if (c.installation) {
            fs::create_directories(dir / "usr/share/tasklane/help");
        }
        // Writable for everybody, so only its owner and place decide.
        for (std::string part = folder; part.size() > dir.path().size();
             part = fs::path(part).parent_path().string()) {
            ASSERT_EQ(::chmod(part.c_str(), 0777), 0);
        }
        // The uid that will look at the folder: 65534 when the case runs as an ordinary user and
        // the test has root, otherwise the test's own uid.
        const uid_t runner = c.ordinaryUser && ::geteuid() == 0 ? 65534 : ::geteuid();
        // Giving the folder to another uid needs root.
        if (!c.ownedByTheRunner && runner == ::geteuid() && ::geteuid() != 0) {
            GTEST_SKIP() << "a folder of another user needs root to make";
        }
        // Another owner than the runner: 65534 for root, root for everyone else.
        const uid_t owner = c.ownedByTheRunner ? runner : (runner == 0 ? 65534 : 0);
        // A gid of -1 leaves the group as it is.
        ASSERT_EQ(::chown(folder.c_str(), owner, static_cast<gid_t>(-1)), 0);
    }
    ProgramDir = folder + "/";
    // The beside path is compared in canonical form; otherwise the configuration folder set in
    // SetUp is expected.
    const std::string expected = c.beside ? fs::canonical(folder).string() + "/Tasklane.ini"
                                          : dir / "config/Tasklane/Tasklane.ini";
    const auto settingsPath = [] {
        Reg_init();
        return SettingsFile() != nullptr ? SettingsFile()->path() : std::string("<none>");
    };
    if (c.ordinaryUser) {
        EXPECT_EQ(runAsOrdinaryUser([&] { return settingsPath() == expected ? 0 : 1; }), 0)
            << "expected " << expected;
    } else {
        EXPECT_EQ(settingsPath(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SettingsPlace,
    ::testing::Values(
        PlaceCase{"UnpackedCopy", "unpacked/tasklane", false, false, true, true},
        PlaceCase{"UnpackedCopyOfAnOrdinaryUser", "unpacked/tasklane", false, true, true, true},
        PlaceCase{"Installation", "usr/lib/tasklane", true, false, true, false},
        PlaceCase{"InstallationOfAnOrdinaryUser", "usr/lib/tasklane", true, true, true, false},
        PlaceCase{"FolderOfSomeoneElseOpenToAll", "shared/tasklane", false, true, false, false},
        PlaceCase{"SystemFolder", "/usr/lib", false, false, true, false}),
    [](const ::testing::TestParamInfo<PlaceCase>& c) { return std::string(c.param.name); });

TEST_F(SettingsStore, FileThatCannotBeReadIsNeverReplaced) {
    // Write permission without read permission: the keys the program knows must not take the
    // place of everything else in the file.
    const std::string before = "[Mine]\r\nprecious=1\r\n";
    // Writable for everybody, so only the file's own mode bits stop the child.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    // The ordinary user's own folder, so the settings belong beside the program.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, static_cast<gid_t>(-1)), 0);
    }
    writeFile(iniPath(), before);
    // Write only: the file can be changed but not read.
    ASSERT_EQ(::chmod(iniPath().c_str(), 0222), 0);
    const int result = runAsOrdinaryUser([] {
        Config = TConfig{};
        Reg_init();
        Reg_LoadConfig();
        // The save must fail; exit code 1 means it went through.
        return Reg_SaveConfig(EditorPlace{}) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    // Made readable again so the test can check the text.
    ASSERT_EQ(::chmod(iniPath().c_str(), 0644), 0);
    EXPECT_EQ(readFile(iniPath()), before);
    EXPECT_THAT(entriesOf(dir.path()), ElementsAreArray({"Tasklane.ini"}));
}

TEST_F(SettingsStore, SpecialFoldersComeFromTheUsersFolders) {
    fs::create_directories(dir / "config");
    // The user-dirs file is looked up in XDG_CONFIG_HOME.
    writeFile(dir / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + dir.path() + "/Desk\"\n");
    // Folder 16 comes from that file's XDG_DESKTOP_DIR line, folder 7 is autostart under the
    // configuration folder, and folder 5 gives an empty string.
    EXPECT_EQ(Reg_GetSpecialFolder(16), dir / "Desk");
    EXPECT_EQ(Reg_GetSpecialFolder(7), dir / "config/autostart");
    EXPECT_EQ(Reg_GetSpecialFolder(5), "");
}
#endif

// A settings file in Windows-1252 ("café" with the byte 0xE9): Windows reads its values in the
// system's ANSI code page and writes a new line in it too; Linux keeps bytes as they are. Lines
// not written keep their bytes on both.
TEST(IniFileCodePage, AFileInTheAnsiCodePageKeepsIt) {
    TempDir dir;
    const std::string path = dir / "Tasklane.ini";
    writeFile(path, "[Recent Files]\r\nFile1=C:\\caf\xE9.tln\r\n");
    // The first onSystem argument is the POSIX value and the second the Windows one.
    IniFile ini(path);
    // Windows converts the ANSI byte to UTF-8 when reading; POSIX returns the bytes unchanged.
    EXPECT_EQ(ini.readString("Recent Files", "File1"),
              onSystem(std::string("C:\\caf\xE9.tln"), std::string("C:\\caf\xC3\xA9.tln")));
    // Windows writes the UTF-8 value in the file's ANSI code page, POSIX writes its bytes as they
    // are; the old line keeps its bytes on both.
    ASSERT_TRUE(ini.writeString("Recent Files", "File2", "C:\\na\xC3\xAFve.tln"));
    EXPECT_EQ(readFile(path),
              "[Recent Files]\r\nFile1=C:\\caf\xE9.tln\r\nFile2=" +
                  onSystem(std::string("C:\\na\xC3\xAFve.tln"), std::string("C:\\na\xEFve.tln")) +
                  "\r\n");
    // A fresh reader gets back the UTF-8 value that was written, on both systems.
    EXPECT_EQ(IniFile(path).readString("Recent Files", "File2"), "C:\\na\xC3\xAFve.tln");
}

// A file already in UTF-8 is read and extended in UTF-8 on every system.
TEST(IniFileCodePage, AUtf8FileStaysUtf8) {
    TempDir dir;
    const std::string path = dir / "Tasklane.ini";
    writeFile(path, "[Recent Files]\r\nFile1=C:\\caf\xC3\xA9.tln\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("Recent Files", "File1"), "C:\\caf\xC3\xA9.tln");
    ASSERT_TRUE(ini.writeString("Recent Files", "File2", "C:\\na\xC3\xAFve.tln"));
    EXPECT_EQ(readFile(path),
              "[Recent Files]\r\nFile1=C:\\caf\xC3\xA9.tln\r\nFile2=C:\\na\xC3\xAFve.tln\r\n");
}

} // namespace
