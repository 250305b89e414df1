// The Windows shell services: the script type in the user's classes, scripts saved into the
// desktop and startup folders, and the help pages.
#include "common/data.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shellintegration.h"
#include "platform/win32/text_win32.h"
#include "script/batchdocument.h"
#include "settings/registry.h"
#include "shell/autostart.h"
#include "shell/filetype.h"
#include "shell/helppages.h"

#include "support/batchitems.h"
#include "support/commandrun_win32.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// ---- the script type ---------------------------------------------------------------------

constexpr const char* InstalledProgram = "C:\\Program Files\\Tasklane\\tasklane.exe";

// HKEY_CURRENT_USER of this process is a scratch key for the test, so a registration never
// changes the user's own file types; the key goes at the end.
class UserClasses : public ::testing::Test {
  protected:
    // Creates a key named for this process under the real HKEY_CURRENT_USER, then maps
    // HKEY_CURRENT_USER onto that key for this process. After that, every write the code under
    // test makes to the user's classes lands in the scratch key.
    void SetUp() override {
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ScratchName.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &scratch_, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, scratch_), ERROR_SUCCESS);
    }
    // The override is lifted first, so that HKEY_CURRENT_USER in RegDeleteTreeW again means the
    // real key that holds the scratch key. With the override still in place, the delete would look
    // for the name inside the scratch key itself.
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // scratch_ stays null when the key could not be created in SetUp.
        if (scratch_ != nullptr) {
            ::RegCloseKey(scratch_);
        }
        ::RegDeleteTreeW(HKEY_CURRENT_USER, ScratchName.c_str());
    }

    // Builds the classes path relative to the scratch key, mirroring where per-user classes sit
    // under HKEY_CURRENT_USER.
    static std::wstring classesKey(const std::string& key) {
        return L"Software\\Classes\\" + platform::detail::widen(key);
    }

    // A value as the shell reads it; nothing when the value (or its key) is not there.
    std::optional<std::string> text(const std::string& key, const std::string& name = "") {
        const std::wstring wideName = platform::detail::widen(name);
        // An empty name becomes nullptr, which reads the key's default value.
        const wchar_t* value = name.empty() ? nullptr : wideName.c_str();
        // The first call only asks for the size in bytes; the second call fills the buffer.
        DWORD size = 0;
        if (::RegGetValueW(scratch_, classesKey(key).c_str(), value, RRF_RT_REG_SZ, nullptr,
                           nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::wstring data(size / sizeof(wchar_t), L'\0');
        if (::RegGetValueW(scratch_, classesKey(key).c_str(), value, RRF_RT_REG_SZ, nullptr,
                           data.data(), &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The size from the second call counts the terminating null. For "Execute" it is 16 bytes,
        // which gives 8 wide characters, and the loop then drops the null to leave 7.
        data.resize(size / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0') {
            data.pop_back();
        }
        // The wide text comes back as UTF-8 for comparison with the expected strings.
        return platform::detail::narrow(data);
    }

    // A key can exist without a default value; the Edit key test depends on telling these apart.
    bool keyExists(const std::string& key) {
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(scratch_, classesKey(key).c_str(), 0, KEY_READ, &opened) !=
            ERROR_SUCCESS) {
            return false;
        }
        ::RegCloseKey(opened);
        return true;
    }

    void writeByHand(const std::string& key, const std::string& name, const std::string& data) {
        const std::wstring wide = platform::detail::widen(data);
        // The byte count includes the terminating null: (size + 1) wide characters of two bytes
        // each.
        ASSERT_EQ(::RegSetKeyValueW(scratch_, classesKey(key).c_str(),
                                    platform::detail::widen(name).c_str(), REG_SZ, wide.c_str(),
                                    static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    static void registerFor(const std::string& program) {
        // The empty second argument is passed in every registration here; on failure the result's
        // error text is printed.
        const ShellResult result = RegisterScriptFileType(program, "");
        ASSERT_TRUE(result.ok) << result.error;
    }

    // The process id in the name gives test processes running at the same time separate scratch
    // keys.
    inline static const std::wstring ScratchName =
        L"Software\\Tasklane tests " + std::to_wstring(::GetCurrentProcessId());
    HKEY scratch_ = nullptr;
};

struct ValueCase {
    const char* name;
    // A path under Software\Classes, relative to the scratch key.
    const char* key;
    // The default value the key must hold after registration.
    const char* data;
};

class Win32FileTypeValues : public UserClasses, public ::testing::WithParamInterface<ValueCase> {};

// The default value of each key.
TEST_P(Win32FileTypeValues, KeyHoldsItsDefaultValue) {
    registerFor(InstalledProgram);
    EXPECT_EQ(text(GetParam().key), std::optional<std::string>(GetParam().data));
}

// The extension points at the ProgId. Both commands quote the program path and "%1", so paths with
// blanks arrive as one argument.
INSTANTIATE_TEST_SUITE_P(
    Table, Win32FileTypeValues,
    ::testing::Values(ValueCase{"Extension", ".tln", "Tasklane.Script"},
                      ValueCase{"ProgId", "Tasklane.Script", "Tasklane Script"},
                      ValueCase{"Icon", "Tasklane.Script\\DefaultIcon",
                                "C:\\Program Files\\Tasklane\\tasklane.exe,0"},
                      ValueCase{"OpenCaption", "Tasklane.Script\\Shell\\Open", "Execute"},
                      ValueCase{"OpenCommand", "Tasklane.Script\\Shell\\Open\\Command",
                                "\"C:\\Program Files\\Tasklane\\tasklane.exe\" -execute \"%1\""},
                      ValueCase{"EditCommand", "Tasklane.Script\\Shell\\Edit\\Command",
                                "\"C:\\Program Files\\Tasklane\\tasklane.exe\" -edit \"%1\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UserClasses, EditFlagsAreFourZeroBytesAndNoVerbIsTheDefault) {
    registerFor(InstalledProgram);
    // The buffer starts as 16 bytes of 0xFF, so any byte the call did not write would show. size
    // goes in as the room and comes back as the length written.
    std::vector<unsigned char> flags(16, 0xFF);
    DWORD size = static_cast<DWORD>(flags.size());
    ASSERT_EQ(::RegGetValueW(scratch_, classesKey("Tasklane.Script").c_str(), L"EditFlags",
                             RRF_RT_REG_BINARY, nullptr, flags.data(), &size),
              ERROR_SUCCESS);
    // Only the four bytes written are compared.
    flags.resize(size);
    EXPECT_EQ(flags, (std::vector<unsigned char>{0, 0, 0, 0}));
    // The Edit verb key exists but has no caption. Shell has no default value either, so no verb
    // is named as the default.
    EXPECT_TRUE(keyExists("Tasklane.Script\\Shell\\Edit"));
    EXPECT_EQ(text("Tasklane.Script\\Shell\\Edit"), std::nullopt);
    EXPECT_EQ(text("Tasklane.Script\\Shell"), std::nullopt);
}

// Whatever was added by hand under either key goes; the program's own values come back.
TEST_F(UserClasses, RegisteringAgainReplacesBothKeysWhole) {
    // Registers first with an old path, adds values and keys by hand, then registers again; none
    // of the hand-made entries may survive.
    registerFor("C:\\Old\\tasklane.exe");
    writeByHand(".tln", "Content Type", "text/plain");
    writeByHand("Tasklane.Script\\Shell\\Print\\Command", "", "notepad /p \"%1\"");
    writeByHand("Tasklane.Script\\Shell", "", "Print");
    registerFor(InstalledProgram);
    EXPECT_EQ(text(".tln", "Content Type"), std::nullopt);
    EXPECT_FALSE(keyExists("Tasklane.Script\\Shell\\Print"));
    EXPECT_EQ(text("Tasklane.Script\\Shell"), std::nullopt);
    EXPECT_EQ(text("Tasklane.Script\\Shell\\Open\\Command"),
              "\"C:\\Program Files\\Tasklane\\tasklane.exe\" -execute \"%1\"");
}

// "C:\Programme\café\tasklane.exe": the path is stored as the system's wide text.
TEST_F(UserClasses, ProgramPathInUtf8IsStoredAsItsCharacters) {
    registerFor("C:\\Programme\\caf\xC3\xA9\\tasklane.exe");
    // Room for 64 wide characters, enough for this path and its ",0".
    std::wstring data(64, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    ASSERT_EQ(::RegGetValueW(scratch_, classesKey("Tasklane.Script\\DefaultIcon").c_str(), nullptr,
                             RRF_RT_REG_SZ, nullptr, data.data(), &size),
              ERROR_SUCCESS);
    // The returned size includes the terminating null, which is dropped before comparing.
    data.resize(size / sizeof(wchar_t) - 1);
    EXPECT_EQ(data, L"C:\\Programme\\caf\u00e9\\tasklane.exe,0");
}

// What the shell runs for a script opened by a double click: the script path goes in whole,
// blanks and all, and the script runs.
TEST_F(UserClasses, OpenCommandRunsAScriptWhosePathHasBlanks) {
    // The program built beside the tests is registered, so the stored command can really be run.
    const std::string program = platform::programFolder() + "tasklane.exe";
    registerFor(program);
    const std::optional<std::string> command = text("Tasklane.Script\\Shell\\Open\\Command");
    ASSERT_TRUE(command.has_value());
    TempDir dir;
    const std::string folder = dir.path() + "\\My Scripts";
    // makeDirectory returns an error_code, so false means the folder was made.
    ASSERT_FALSE(platform::makeDirectory(folder));
    const std::string script = folder + "\\a b.tln";
    ASSERT_EQ(platform::replaceFileAtomically(
                  script, scriptTextOf({{.command = "MakeDir", .filename = folder + "\\made"}})),
              std::error_code());
    std::string line = *command;
    // The test replaces "%1" with the script path, as the shell would. The quotes in the command
    // keep "My Scripts\a b.tln" as one argument.
    const auto placeholder = line.find("%1");
    ASSERT_NE(placeholder, std::string::npos);
    line.replace(placeholder, 2, script);
    // runCommand returns a Finished with the exit code and the text written to the output file.
    const Finished run = runCommand(platform::detail::widen(line), dir.path() + "\\output.txt");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(platform::isDirectory(folder + "\\made")) << run.output;
}

// The icon the script type names (the program's own, index 0) is in the program, in the sizes
// the shell asks for, so scripts and the program show it rather than a blank page.
TEST(Win32ProgramIcon, TheProgramHoldsTheIconItsScriptsShow) {
    const std::wstring program =
        platform::detail::widen(platform::programFolder() + "tasklane.exe");
    // Index -1 with no handles asks for the number of icons in the file; at least one is needed.
    EXPECT_GE(::ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON large = nullptr;
    HICON small = nullptr;
    ::ExtractIconExW(program.c_str(), 0, &large, &small, 1);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // Each icon is paired with the system metric its width must match.
    for (const auto& [icon, metric] :
         {std::pair{large, SM_CXICON}, std::pair{small, SM_CXSMICON}}) {
        ICONINFO info{};
        // GetIconInfo makes color and mask bitmaps that the caller must delete; the loop deletes
        // them after the check.
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP picture{};
        ASSERT_NE(::GetObjectW(info.hbmColor, sizeof picture, &picture), 0);
        EXPECT_EQ(picture.bmWidth, ::GetSystemMetrics(metric));
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

// ---- the desktop and startup folders -----------------------------------------------------

// The names in a folder.
std::set<std::string> namesIn(const std::string& folder) {
    // A set, so the save test can work out which names a save added.
    std::set<std::string> names;
    // u8path passes the UTF-8 folder name to the system as its characters.
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

// Folds only A to Z; the bytes of UTF-8 characters pass unchanged.
std::string asciiLower(std::string text) {
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// Folder names compare ignoring case, as the system compares them: Wine names the last folder
// "StartUp".
TEST(Win32KnownFolders, DesktopAndStartupAreTheUsersKnownFolders) {
    // A missing variable becomes an empty string, which the asserts below reject.
    const std::string profile = platform::environmentVariable("USERPROFILE").value_or("");
    const std::string roaming = platform::environmentVariable("APPDATA").value_or("");
    ASSERT_FALSE(profile.empty());
    ASSERT_FALSE(roaming.empty());
    // Folder 16 must give Desktop under the profile, and folder 7 the Startup folder under the
    // roaming data, compared without regard to case.
    EXPECT_EQ(asciiLower(Reg_GetSpecialFolder(16)), asciiLower(profile + "\\Desktop"));
    EXPECT_EQ(asciiLower(Reg_GetSpecialFolder(7)),
              asciiLower(roaming + "\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
}

struct SaveCase {
    const char* name;
    // The number passed to Reg_GetSpecialFolder.
    int folderId;
    // Whether IsInAutostartFolder must report the saved script.
    bool autostart;
};

class Win32SaveIntoFolder : public ::testing::TestWithParam<SaveCase> {
  protected:
    void SetUp() override {
        // StartupDir is global; it is saved here, set to the user's startup folder for the test,
        // and put back in TearDown.
        savedStartupDir_ = StartupDir;
        StartupDir = Reg_GetSpecialFolder(7);
        folder_ = Reg_GetSpecialFolder(GetParam().folderId);
        ASSERT_TRUE(platform::isDirectory(folder_)) << folder_;
        // The process id keeps the test's script name apart from the user's own files.
        script_ = folder_ + "\\Tasklane test " + std::to_string(::GetCurrentProcessId()) + ".tln";
    }
    // The folder is the user's own: the test takes out what it put there.
    void TearDown() override {
        // The error_code overload does not throw, so a script that was never written is no
        // failure.
        std::error_code ignored;
        fs::remove(fs::u8path(script_), ignored);
        StartupDir = savedStartupDir_;
    }

    std::string savedStartupDir_;
    std::string folder_;
    std::string script_;
};

// The script alone goes into the folder: a script in the startup folder runs at log-on through
// its file type, with nothing beside it.
TEST_P(Win32SaveIntoFolder, OnlyTheScriptIsWritten) {
    // Names taken before saving, so files already in the user's folder do not count as added.
    const std::set<std::string> before = namesIn(folder_);
    BatchDocument batch;
    ASSERT_TRUE(batch.append(makeItem({.command = "MakeDir", .filename = "C:\\made"})));
    // The path set here is where SaveBatchFile writes.
    batch.CurrentFile = script_;
    ASSERT_TRUE(batch.SaveBatchFile());
    EXPECT_EQ(IsInAutostartFolder(script_), GetParam().autostart);
    // No separate entry is named for the script, and writing the entry must still succeed without
    // adding a second file.
    EXPECT_EQ(AutostartEntryPath(script_), "");
    const ShellResult entry = WriteAutostartEntry(script_, "C:\\Tasklane\\tasklane.exe");
    EXPECT_TRUE(entry.ok) << entry.error;

    std::set<std::string> added;
    // The added names are those in the folder now that were not there before.
    for (const std::string& name : namesIn(folder_)) {
        if (before.count(name) == 0) {
            added.insert(name);
        }
    }
    EXPECT_EQ(added, std::set<std::string>{platform::filePart(script_)});
    std::string contents;
    // No error_code means the file was read.
    EXPECT_FALSE(platform::readWholeFile(script_, contents));
    // The saved file holds the header line, the command line with its file, the working folder,
    // the parameter, "0", three empty lines and "Normal".
    EXPECT_EQ(contents, "Tasklane 3.0\r\nMakeDir C:\\made\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Win32SaveIntoFolder,
                         ::testing::Values(SaveCase{"Desktop", 16, false},
                                           SaveCase{"Startup", 7, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- help -------------------------------------------------------------------------------

// The pages lie in "help\" beside the program: in the build, the zip and the installation.
TEST(Win32Help, PagesAreFoundBesideTheProgram) {
    // ProgramDir is global and is set to the build's program folder so the help pages are found
    // there. EXPECT failures do not stop the test, so the restore at the end always runs.
    const std::string savedProgramDir = ProgramDir;
    ProgramDir = platform::programFolder();
    // A named topic maps to help\<topic>.htm, and an empty topic maps to index.html.
    EXPECT_EQ(HelpPagePath("tasklanestatus"), ProgramDir + "help\\tasklanestatus.htm");
    EXPECT_EQ(HelpPagePath(""), ProgramDir + "help\\index.html");
    // A topic with no page gives an empty path.
    EXPECT_EQ(HelpPagePath("nosuchtopic"), "");
    ProgramDir = savedProgramDir;
}

} // namespace
