// The installer and its uninstaller, run silently: what lands in Program Files and the
// registry, a batch run by the installed program, and nothing of the installation left after
// uninstalling, what the program and the user added to it included.
#include "common/data.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/win32/text_win32.h"
#include "shell/filetype.h"
#include "startup/installlog.h"

#include "support/batchitems.h"
#include "support/commandrun_win32.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string InstallFolder = "C:\\Program Files\\Tasklane";
const std::wstring UninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tasklane";
const std::wstring AppPathsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\tasklane.exe";
// Where the program's own lines in the log say its installation kept its folder.
const std::wstring ProgramKey = L"Software\\Quillmark Systems\\Tasklane.exe";

bool runsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::optional<std::string> registryText(HKEY root, const std::wstring& key, const wchar_t* name) {
    std::wstring data(512, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    data.resize(size / sizeof(wchar_t) - 1);
    return platform::detail::narrow(data);
}

bool keyExists(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(opened);
    return true;
}

void writeUserText(const std::wstring& key, const wchar_t* name, const std::string& data) {
    const std::wstring wide = platform::detail::widen(data);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, wide.c_str(),
                                static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// The files below a folder, named from it, sorted.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> names;
    const fs::path root = fs::u8path(folder);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            const std::u8string name = entry.path().lexically_relative(root).u8string();
            names.emplace_back(name.begin(), name.end());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The uninstaller goes on in a copy of itself once it has been started, so its end shows as its
// entry leaving the registry, the last thing it removes.
bool uninstallerEnded(std::chrono::seconds longest) {
    const auto until = std::chrono::steady_clock::now() + longest;
    while (keyExists(HKEY_LOCAL_MACHINE, UninstallKey)) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

TEST(Win32Installer, SilentInstallRunsABatchAndUninstallLeavesNothingBehind) {
    if (!runsUnderWine()) {
        GTEST_SKIP() << "installs into the machine's Program Files: run under Wine only, in a "
                        "prefix of its own (scripts/test-windows.sh)";
    }
    std::error_code ignored;
    fs::remove_all(fs::u8path(InstallFolder), ignored); // left by an earlier run that failed
    TempDir dir;
    // A file of its own for each command: a program the installer starts under Wine may still
    // hold the one of the command before.
    const auto output = [&dir](const char* name) { return dir.path() + "\\" + name + ".txt"; };

    const std::string setup = platform::programFolder() + TASKLANE_INSTALLER_NAME;
    const Finished install =
        runCommand(platform::detail::widen("\"" + setup + "\" /S"), output("install"));
    ASSERT_EQ(install.exitCode, 0u) << install.output;
    EXPECT_EQ(filesBelow(InstallFolder),
              (std::vector<std::string>{"Uninstall.exe", "Uninstall\\Install.log",
                                        "help\\createbatchfiles.htm", "help\\index.html",
                                        "help\\ourotherproducts.htm", "help\\style.css",
                                        "help\\tasklanestatus.htm", "tasklane.exe"}));
    std::string log;
    EXPECT_FALSE(platform::readWholeFile(InstallFolder + "\\Uninstall\\Install.log", log));
    EXPECT_EQ(
        linesOf(log),
        (std::vector<std::string>{
            "Make Dir: C:\\Program Files\\Tasklane",
            "Make Dir: C:\\Program Files\\Tasklane\\Uninstall",
            "Make Dir: C:\\Program Files\\Tasklane\\help",
            "File Copy: C:\\Program Files\\Tasklane\\help\\createbatchfiles.htm",
            "File Copy: C:\\Program Files\\Tasklane\\help\\index.html",
            "File Copy: C:\\Program Files\\Tasklane\\help\\ourotherproducts.htm",
            "File Copy: C:\\Program Files\\Tasklane\\help\\style.css",
            "File Copy: C:\\Program Files\\Tasklane\\help\\tasklanestatus.htm",
            "File Copy: C:\\Program Files\\Tasklane\\tasklane.exe",
            "File Copy: C:\\Program Files\\Tasklane\\Uninstall.exe",
            "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\tasklane.exe",
            "RegDB Val: C:\\Program Files\\Tasklane\\tasklane.exe",
            "RegDB Name: ",
            "RegDB Root: 2",
            "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\tasklane.exe",
            "RegDB Val: C:\\Program Files\\Tasklane",
            "RegDB Name: Path",
            "RegDB Root: 2",
        }));
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, AppPathsKey, nullptr),
              "C:\\Program Files\\Tasklane\\tasklane.exe");
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, AppPathsKey, L"Path"),
              "C:\\Program Files\\Tasklane");
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, UninstallKey, L"DisplayName"), "Tasklane");
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, UninstallKey, L"QuietUninstallString"),
              "\"C:\\Program Files\\Tasklane\\Uninstall.exe\" /S");

    // A batch run by the installed program.
    const std::string script = dir.path() + "\\make.tln";
    ASSERT_EQ(
        platform::replaceFileAtomically(
            script, scriptTextOf({{.command = "MakeDir", .filename = dir.path() + "\\made"}})),
        std::error_code());
    const Finished run =
        runCommand(platform::detail::widen("\"" + InstallFolder + "\\tasklane.exe\" -execute \"" +
                                           script + "\""),
                   output("run"));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(platform::isDirectory(dir.path() + "\\made")) << run.output;

    // What a first start of the editor adds to the log (with the settings file it names and the
    // values it names as a user's), and the file type the user registered from this program.
    const std::string savedProgramDir = ProgramDir;
    ProgramDir = InstallFolder + "\\";
    ExtendInstallLog();
    ProgramDir = savedProgramDir;
    ASSERT_EQ(platform::replaceFileAtomically(InstallFolder + "\\Tasklane.ini",
                                              "[Options]\r\nFirstRun=0\r\n"),
              std::error_code());
    writeUserText(ProgramKey, L"Path", "C:\\Program Files\\Tasklane");
    writeUserText(ProgramKey, nullptr, "C:\\Program Files\\Tasklane\\Tasklane.exe");
    const ShellResult registered = RegisterScriptFileType(InstallFolder + "\\tasklane.exe", "");
    ASSERT_TRUE(registered.ok) << registered.error;

    // Lines naming places outside the installation, as a log changed by someone else could: a
    // file beside it, one reached through "..", one in a folder whose name only starts like it,
    // and an empty folder. All of them stay.
    const std::vector<std::string> outside = {dir.path() + "\\keep.txt",
                                              "C:\\Program Files\\Tasklane keep.txt",
                                              "C:\\Program Files\\Tasklane2\\keep.txt"};
    ASSERT_FALSE(platform::makeDirectory("C:\\Program Files\\Tasklane2"));
    ASSERT_FALSE(platform::makeDirectory(dir.path() + "\\empty"));
    for (const std::string& file : outside) {
        ASSERT_EQ(platform::replaceFileAtomically(file, "mine"), std::error_code());
    }
    std::string extended;
    ASSERT_FALSE(platform::readWholeFile(InstallFolder + "\\Uninstall\\Install.log", extended));
    extended += "File Copy: " + outside[0] +
                "\r\nFile Copy: C:\\Program Files\\Tasklane\\..\\Tasklane keep.txt\r\n"
                "File Copy: " +
                outside[2] + "\r\nMake Dir: " + dir.path() + "\\empty\r\n";
    ASSERT_EQ(platform::replaceFileAtomically(InstallFolder + "\\Uninstall\\Install.log", extended),
              std::error_code());

    const Finished uninstall =
        runCommand(platform::detail::widen("\"" + InstallFolder + "\\Uninstall.exe\" /S"),
                   output("uninstall"));
    EXPECT_EQ(uninstall.exitCode, 0u) << uninstall.output;
    ASSERT_TRUE(uninstallerEnded(120s));
    EXPECT_FALSE(fs::exists(fs::u8path(InstallFolder)));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, AppPathsKey));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, ProgramKey));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.tln"));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\Tasklane.Script"));
    for (const std::string& file : outside) {
        EXPECT_TRUE(platform::isExistingFile(file)) << file;
    }
    EXPECT_TRUE(platform::isDirectory(dir.path() + "\\empty"));
    fs::remove_all(fs::u8path("C:\\Program Files\\Tasklane2"), ignored);
    fs::remove(fs::u8path(outside[1]), ignored);
    // The folder the App Paths entries of the program's lines name is the system's, and stays.
    EXPECT_TRUE(
        keyExists(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"));
}

} // namespace
