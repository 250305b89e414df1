// The Windows platform layer's own rules: UTF-8 text at the boundary of the wide calls, the
// system's path texts, and the parts not written yet failing with a reason.
#include "common/legacytext.h"
#include "platform/codepage.h"
#include "platform/documentopener.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/processes.h"
#include "platform/systemerror.h"
#include "platform/win32/text_win32.h"

#include "support/commandrun_win32.h"
#include "support/tempdir.h"
#include "support/win32tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// "café €.tln": two and three bytes of UTF-8.
const std::string Utf8Name = "caf\xC3\xA9 \xE2\x82\xAC.tln";

TEST(Win32Text, Utf8NamesReachTheSystemAsTheyAre) {
    TempDir dir;
    const std::string path = dir / Utf8Name;
    ASSERT_EQ(platform::replaceFileAtomically(path, "Tasklane 3.0\r\n"), std::error_code());
    // The name the system holds, read back through the standard library's wide path.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    EXPECT_EQ(names, std::vector<std::string>{Utf8Name});
    std::string contents;
    EXPECT_EQ(platform::readWholeFile(path, contents), std::error_code());
    EXPECT_EQ(contents, "Tasklane 3.0\r\n");
    EXPECT_TRUE(platform::isExistingFile(path));
    EXPECT_FALSE(platform::isDirectory(path));
    EXPECT_EQ(platform::makeDirectory(dir / ("folder " + Utf8Name)), std::error_code());
    EXPECT_TRUE(platform::isDirectory(dir / ("folder " + Utf8Name)));
}

TEST(Win32Text, EnvironmentValuesAreUtf8AndNamesIgnoreCase) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TASKLANE_T_WIDE", L"caf\u00e9"));
    EXPECT_EQ(platform::environmentVariable("tasklane_t_wide"), "caf\xC3\xA9");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TASKLANE_T_WIDE", L""));
    EXPECT_EQ(platform::environmentVariable("TASKLANE_T_WIDE"), "");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TASKLANE_T_WIDE", nullptr));
    EXPECT_EQ(platform::environmentVariable("TASKLANE_T_WIDE"), std::nullopt);
}

struct PathCase {
    std::string path, folder, file;
};

class Win32Paths : public ::testing::TestWithParam<PathCase> {};

// The folder part ends at the last "\", "/" or ":".
TEST_P(Win32Paths, SplitAtTheLastSeparatorOrDriveColon) {
    EXPECT_EQ(platform::folderPart(GetParam().path), GetParam().folder);
    EXPECT_EQ(platform::filePart(GetParam().path), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, Win32Paths,
                         ::testing::Values(PathCase{"C:\\jobs\\a.tln", "C:\\jobs\\", "a.tln"},
                                           PathCase{"C:/jobs/a.tln", "C:/jobs/", "a.tln"},
                                           PathCase{"C:a.tln", "C:", "a.tln"},
                                           PathCase{"\\\\server\\share\\a", "\\\\server\\share\\",
                                                    "a"},
                                           PathCase{"a.tln", "", "a.tln"}));

TEST(Win32Paths, NamesCompareIgnoringLetterCase) {
    EXPECT_TRUE(platform::samePathText("C:\\Jobs\\A.TLN", "c:\\jobs\\a.tln"));
    EXPECT_TRUE(platform::samePathText("caf\xC3\x89", "caf\xC3\xA9")); // É and é
    EXPECT_FALSE(platform::samePathText("C:\\jobs\\a.tln", "C:\\jobs\\b.tln"));
}

// Wine's prefix: C:\windows and C:\Program Files.
TEST(Win32Paths, SystemFoldersAreTheWindowsAndProgramFolders) {
    EXPECT_EQ(platform::programFilesFolder(), "C:\\Program Files\\");
    EXPECT_TRUE(platform::isSystemFolder("C:\\Program Files\\Tasklane\\"));
    EXPECT_TRUE(platform::isSystemFolder("c:/windows/system32"));
    EXPECT_FALSE(platform::isSystemFolder("C:\\Program Files Extra\\"));
    EXPECT_FALSE(platform::isSystemFolder("C:\\users\\"));
}

TEST(Win32Files, ReadOnlyFilesAreNotReplacedAndFoldersNotRead) {
    TempDir dir;
    writeFile(dir / "locked.tln", "old");
    fs::permissions(dir / "locked.tln", fs::perms::owner_read);
    EXPECT_TRUE(platform::isReadOnly(dir / "locked.tln"));
    EXPECT_EQ(platform::replaceFileAtomically(dir / "locked.tln", "new"),
              std::errc::permission_denied);
    EXPECT_EQ(readFile(dir / "locked.tln"), "old");
    std::string contents;
    EXPECT_EQ(platform::readWholeFile(dir.path(), contents), std::errc::is_a_directory);
    EXPECT_EQ(platform::readWholeFile("NUL", contents), std::errc::invalid_argument);
    EXPECT_EQ(platform::moveNoReplace(dir / "locked.tln", dir / "locked.tln"),
              std::errc::file_exists);
}

// The windows module is a library named as the system names them.
TEST(Win32Modules, TheWindowsModuleIsADll) {
    EXPECT_EQ(platform::moduleFileName("tasklane-windows"), "tasklane-windows.dll");
}

// Failures read as the system words them, without the line end its messages carry.
TEST(Win32Errors, SystemErrorsAreWordedByTheSystem) {
    const std::string text = platform::errorText({ERROR_FILE_NOT_FOUND, std::system_category()});
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_EQ(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()),
              std::errc::no_such_file_or_directory);
}

// ---- the program's text on the command line and in old files ----------------------------

struct CommandLineCase {
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
};

class Win32Arguments : public ::testing::TestWithParam<CommandLineCase> {};

// What the program takes when the system ignores its UTF-8 manifest: the wide command line,
// split as the system splits it.
TEST_P(Win32Arguments, TheWideCommandLineGivesUtf8Arguments) {
    EXPECT_EQ(platform::detail::argumentsOfCommandLine(GetParam().commandLine),
              GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Win32Arguments,
    ::testing::Values(
        CommandLineCase{L"tasklane.exe -execute \"C:\\caf\u00e9 \u20ac.tln\" na\u00efve",
                        {"-execute", "C:\\caf\xC3\xA9 \xE2\x82\xAC.tln", "na\xC3\xAFve"}},
        CommandLineCase{L"\"C:\\Program Files\\tasklane.exe\" a\"b c\"d  e", {"ab cd", "e"}},
        CommandLineCase{L"tasklane.exe", {}}));

// Every byte of Windows-1252 comes back as it was after a trip through the program's UTF-8, the
// five bytes the code page leaves undefined included (the system maps them to U+0081 and so
// on). Wine's default prefix has an English system locale: code page 1252.
TEST(Win32CodePage, EveryByteOfTheAnsiCodePageComesBackAsItWas) {
    ASSERT_TRUE(platform::hasAnsiCodePage());
    EXPECT_EQ(platform::fromAnsiCodePage("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string line(1, static_cast<char>(byte));
        bool fromAnsi = false;
        const std::string text = textOfFileLine(line, fromAnsi);
        EXPECT_TRUE(fromAnsi) << byte;
        EXPECT_TRUE(isValidUtf8(text)) << byte;
        EXPECT_EQ(ansiFileLine(text), line) << byte;
    }
    EXPECT_EQ(platform::toAnsiCodePage("\xE4\xB8\xAD"), std::nullopt); // no place in 1252
}

// ---- tasklane.exe end to end ------------------------------------------------------------

// A script with a UTF-8 name, started with a UTF-8 argument (the manifest makes argv UTF-8),
// whose second item is a line of Windows-1252: both folders get their names in UTF-8 on disk,
// and the status lines reach the output file as the program's UTF-8 bytes.
TEST(Win32Program, Utf8NamesAndArgumentsAndAnsiLinesRoundTrip) {
    TempDir dir;
    const std::string folder = dir.path() + "\\";
    const std::string script = folder + "caf\xC3\xA9 \xE2\x82\xAC.tln";
    ASSERT_EQ(platform::replaceFileAtomically(script, "Tasklane 3.0\r\nMakeDir " + folder +
                                                          "%1%\r\n\r\n\r\n0\r\n\r\n\r\n\r\n"
                                                          "Normal\r\nMakeDir " +
                                                          folder +
                                                          "caf\xE9 1252\r\n\r\n\r\n0\r\n\r\n\r\n"
                                                          "\r\nNormal\r\n"),
              std::error_code());
    const std::string argument = "na\xC3\xAFve \xC3\xBC";
    const std::string program = platform::programFolder() + "tasklane.exe";
    const Finished run = runCommand(platform::detail::widen("\"" + program + "\" -execute \"" +
                                                            script + "\" \"" + argument + "\""),
                                    folder + "output.txt");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(platform::isDirectory(folder + argument)) << run.output;
    EXPECT_TRUE(platform::isDirectory(folder + "caf\xC3\xA9 1252")) << run.output;
    EXPECT_THAT(run.output, HasSubstr(folder + argument));
    EXPECT_THAT(run.output, HasSubstr(folder + "caf\xC3\xA9 1252"));
}

// One item of a script: the command with its file, the working folder, the parameter (the
// target of a copy or a rename), then the fields these items leave empty.
std::string scriptItem(const std::string& command, const std::string& target = "") {
    return command + "\r\n\r\n" + target + "\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
}

// A batch of file work run by the program: MakeDir of a whole path, Copy with a mask (letter
// case ignored) and a UTF-8 name, Rename, Delete by mask and DelTree of a read-only tree. With
// --exit-status the exit code says that every item succeeded.
TEST(Win32Program, FileWorkBatchRunsEndToEnd) {
    Win32Tree tree;
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC.txt";
    tree.folder("src");
    tree.file("src\\a.txt", "a");
    tree.file("src\\" + utf8, "u");
    tree.file("src\\notes.log", "n");
    tree.folder("old\\ro");
    tree.file("old\\ro\\locked.txt", "l");
    for (const char* name : {"old\\ro\\locked.txt", "old\\ro", "old"}) {
        tree.setReadOnly(name);
    }
    const std::string out = tree / "out\\deep\\er\\";
    const std::string script = tree / "batch.tln";
    ASSERT_EQ(platform::replaceFileAtomically(
                  script, "Tasklane 3.0\r\n" + scriptItem("MakeDir " + out) +
                              scriptItem("Copy " + (tree / "src\\*.TXT"), out) +
                              scriptItem("Rename " + out + "a.txt", out + "renamed.txt") +
                              scriptItem("Delete " + (tree / "src\\*.log")) +
                              scriptItem("DelTree " + (tree / "old"))),
              std::error_code());
    const std::string program = platform::programFolder() + "tasklane.exe";
    const Finished run = runCommand(
        platform::detail::widen("\"" + program + "\" --exit-status -execute \"" + script + "\""),
        tree / "output.txt");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(tree.names(), (std::vector<std::string>{"batch.tln", "out/", "output.txt", "src/"}));
    EXPECT_EQ(tree.names("out\\deep\\er"), (std::vector<std::string>{utf8, "renamed.txt"}));
    EXPECT_EQ(tree.read("out\\deep\\er\\" + utf8), "u");
    EXPECT_EQ(tree.names("src"), (std::vector<std::string>{"a.txt", utf8}));
}

} // namespace
