// The installed program as a desktop application: "cmake --install" into a prefix of the test's
// own and the Debian package that "cpack -G DEB" made before these tests (TASKLANE_PACKAGE_DIR),
// checked with the real tools: dpkg-deb, dpkg -x, lintian, desktop-file-validate, appstreamcli,
// man, update-mime-database, xdg-mime, gio, and the extracted program itself.
#include "process/xserver.h"
#include "shell/filetype.h"
#include "support/childprocess.h"
#include "support/desktopentry.h"
#include "support/externaltools.h"
#include "support/launchsupport.h"
#include "support/process.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launchtest::eventually;
using ::testing::HasSubstr;

namespace {

// Every file and link the package installs, as dpkg-deb lists them (folders left out).
const std::vector<std::string> PackageFiles = {
    "./usr/bin/tasklane -> ../lib/tasklane/tasklane",
    "./usr/lib/tasklane/libtasklane-windows.so",
    "./usr/lib/tasklane/tasklane",
    "./usr/lib/tasklane/tasklane-clipboard",
    "./usr/lib/tasklane/tasklane-windowstate",
    "./usr/share/applications/tasklane.desktop",
    "./usr/share/doc/tasklane/changelog.gz",
    "./usr/share/doc/tasklane/copyright",
    "./usr/share/icons/hicolor/128x128/apps/tasklane.png",
    "./usr/share/icons/hicolor/128x128/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/16x16/apps/tasklane.png",
    "./usr/share/icons/hicolor/16x16/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/22x22/apps/tasklane.png",
    "./usr/share/icons/hicolor/22x22/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/24x24/apps/tasklane.png",
    "./usr/share/icons/hicolor/24x24/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/256x256/apps/tasklane.png",
    "./usr/share/icons/hicolor/256x256/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/32x32/apps/tasklane.png",
    "./usr/share/icons/hicolor/32x32/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/48x48/apps/tasklane.png",
    "./usr/share/icons/hicolor/48x48/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/64x64/apps/tasklane.png",
    "./usr/share/icons/hicolor/64x64/mimetypes/application-x-tasklane-script.png",
    "./usr/share/icons/hicolor/scalable/apps/tasklane.svg",
    "./usr/share/icons/hicolor/scalable/mimetypes/application-x-tasklane-script.svg",
    "./usr/share/man/man1/tasklane.1.gz",
    "./usr/share/metainfo/org.example.tasklane.metainfo.xml",
    "./usr/share/mime/packages/tasklane.xml",
    "./usr/share/tasklane/help/createbatchfiles.htm",
    "./usr/share/tasklane/help/index.html",
    "./usr/share/tasklane/help/ourotherproducts.htm",
    "./usr/share/tasklane/help/style.css",
    "./usr/share/tasklane/help/tasklanestatus.htm",
};

// Runs a tool of the system to its end.
ProcessResult runTool(std::vector<std::string> argv, const Environment& env = {}) {
    argv[0] = toolPath(argv[0]);
    return runToEnd(argv, env);
}

std::string packagePath() {
    for (const auto& entry : fs::directory_iterator(TASKLANE_PACKAGE_DIR)) {
        if (entry.path().extension() == ".deb") {
            return entry.path().string();
        }
    }
    return {};
}

// A script of one "MakeDir" item.
std::string makeDirScript(const std::string& folder) {
    return "Tasklane 3.0\r\nMakeDir " + folder + "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
}

// Windows of the editor on a test's own X server, found and closed the way a user would.
class EditorWindow {
  public:
    explicit EditorWindow(std::string display) : display_(std::move(display)) {}

    // Waits for the main window (of process `pid` when not 0) and for the splash in front of it
    // to go; the window's id, empty when none came.
    std::string waitShown(pid_t pid) {
        const auto visible = [&](const std::string& title) {
            std::vector<std::string> search{"xdotool", "search", "--all", "--onlyvisible"};
            if (pid != 0) {
                search.insert(search.end(), {"--pid", std::to_string(pid)});
            }
            search.insert(search.end(), {"--name", title});
            return tool(search);
        };
        const auto polled = [](bool done) {
            if (!done) {
                std::this_thread::sleep_for(100ms);
            }
            return done;
        };
        if (!eventually([&] { return polled(visible("^Tasklane$").exitCode == 0); }, 30s) ||
            !eventually([&] { return polled(visible("^Tasklane, loading").exitCode != 0); }, 30s)) {
            return {};
        }
        const std::string found = visible("^Tasklane$").out;
        return found.substr(0, found.find('\n'));
    }
    // The process that shows the window.
    pid_t pidOf(const std::string& window) {
        return static_cast<pid_t>(std::atoi(tool({"xdotool", "getwindowpid", window}).out.c_str()));
    }
    // Alt+F4, as the window manager's close.
    bool close(const std::string& window) {
        return tool({"xdotool", "windowactivate", "--sync", window, "key", "alt+F4"}).exitCode == 0;
    }

  private:
    ProcessResult tool(const std::vector<std::string>& argv) {
        return runTool(argv, {{"DISPLAY", display_}});
    }
    std::string display_;
};

// A folder every user can reach, for programs run as an ordinary user.
void openToEveryone(const std::string& folder) {
    ::chmod(folder.c_str(), 0777);
}

// The package, extracted once for the whole suite.
class Package : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        deb_ = new std::string(packagePath());
        root_ = new TempDir;
        ::chmod(root_->path().c_str(), 0755);
        if (!deb_->empty()) {
            extracted_ = runTool({"dpkg", "-x", *deb_, root_->path()});
        }
    }
    static void TearDownTestSuite() {
        delete root_;
        delete deb_;
    }
    void SetUp() override {
        ASSERT_FALSE(deb_->empty()) << "no package in " << TASKLANE_PACKAGE_DIR
                                    << " (the test tasklane_package_build makes it)";
        ASSERT_EQ(extracted_.exitCode, 0) << extracted_.err;
    }

    static const std::string& deb() { return *deb_; }
    static std::string root(const std::string& path) { return *root_ / path; }

  private:
    static inline std::string* deb_ = nullptr;
    static inline TempDir* root_ = nullptr;
    static inline ProcessResult extracted_;
};

} // namespace

TEST_F(Package, HoldsTheProgramAndEverythingADesktopNeeds) {
    const ProcessResult contents = runTool({"dpkg-deb", "--contents", deb()});
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    std::vector<std::string> files;
    std::istringstream listing(contents.out);
    for (std::string line; std::getline(listing, line);) {
        // "-rwxr-xr-x root/root 12345 2026-12-16 18:00 ./usr/lib/tasklane/tasklane"
        std::istringstream fields(line);
        std::string mode, owner, size, date, time;
        fields >> mode >> owner >> size >> date >> time;
        std::string path;
        std::getline(fields >> std::ws, path);
        EXPECT_EQ(owner, "root/root") << line;
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
            continue;
        }
        const bool program = path.starts_with("./usr/lib/tasklane/") && !path.ends_with(".so");
        EXPECT_EQ(mode, mode[0] == 'l' ? "lrwxrwxrwx"
                        : program      ? "-rwxr-xr-x"
                                       : "-rw-r--r--")
            << line;
        files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, PackageFiles);
}

TEST_F(Package, ControlFieldsNameItsVersionMaintainerAndComputedDependencies) {
    const auto field = [&](const std::string& name) {
        const ProcessResult result = runTool({"dpkg-deb", "--field", deb(), name});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    };
    EXPECT_EQ(field("Package"), "tasklane\n");
    EXPECT_EQ(field("Version"), "4.3.0.0\n");
    EXPECT_EQ(field("Maintainer"), "Tasklane developers <tasklane@example.org>\n");
    EXPECT_EQ(field("Section"), "utils\n");
    EXPECT_EQ(field("Homepage"), "https://tasklane.example.org/\n");
    EXPECT_THAT(field("Description"),
                testing::StartsWith("editor and runner of batches of system actions\n Tasklane"));
    // Computed from what the programs and the windows module link.
    const std::string depends = field("Depends");
    for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libx11-6",
                                "libqt6widgets6 (>=", "libqt6core6 (>=", "libqt6gui6 (>="}) {
        EXPECT_THAT(depends, HasSubstr(library));
    }
}

TEST_F(Package, LintianFindsNoErrors) {
    const ProcessResult lintian = runTool({"lintian", "--no-tag-display-limit", deb()});
    std::vector<std::string> errors;
    std::istringstream report(lintian.out);
    for (std::string line; std::getline(report, line);) {
        if (line.starts_with("E: ")) {
            errors.push_back(line);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{}) << lintian.out << lintian.err;
    // The warnings are shown, not failed: they are the package's to-do list.
    std::cout << lintian.out;
}

// The program, extracted where nothing is beside it, finds the help pages in the share folder
// and runs a script headless.
TEST_F(Package, ExtractedProgramFindsItsHelpPagesAndRunsAScript) {
    Environment env = headlessEnvironment();
    const ProcessResult help = runToEnd({root("usr/bin/tasklane"), "--help"}, env);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    const std::string pages = fs::canonical(root("usr/share/tasklane/help")).string();
    EXPECT_THAT(help.out, HasSubstr("\nHelp pages: " + pages + "/index.html\n"));
    const ProcessResult version = runToEnd({root("usr/bin/tasklane"), "--version"}, env);
    EXPECT_EQ(version.out, "Tasklane 4.3.0.0\n");

    const TempDir work;
    writeFile(work / "a.tln", makeDirScript(work / "made"));
    const ProcessResult run = runToEnd({root("usr/bin/tasklane"), "-execute", work / "a.tln"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(work / "made")) << run.out << run.err;
}

// Starts the extracted editor with a private home as `uid` (the tests' own user when empty),
// closes its window as a user would, and checks that the settings went to $XDG_CONFIG_HOME/
// Tasklane/ and nothing was written beside the program. The program folder is made read-only
// unless `writableFolder`.
static void expectSettingsInTheConfigFolder(const std::string& program,
                                            const std::string& programFolder,
                                            std::optional<uid_t> uid, bool writableFolder) {
    XServer server(true);
    ASSERT_FALSE(server.display().empty()) << server.error();
    TempDir home;
    openToEveryone(home.path());
    const auto before = entriesOf(programFolder);
    ::chmod(programFolder.c_str(), writableFolder ? 0755 : 0555);

    ChildProcess::Options options;
    options.env = {{"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home / "config"},
                   {"XDG_RUNTIME_DIR", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"QT_QPA_PLATFORM", std::nullopt},
                   {"DISPLAY", server.display()}};
    options.mergeStderr = true;
    if (uid) {
        options.uid = *uid;
    }
    ChildProcess editor(program, {}, options);
    EditorWindow windows(server.display());
    const std::string window = windows.waitShown(editor.pid());
    ASSERT_FALSE(window.empty()) << "no editor window; it said: "
                                 << editor.readAll(1s).value_or("");
    ASSERT_TRUE(windows.close(window));
    const auto status = editor.waitExit(20s);
    ASSERT_TRUE(status) << "the editor did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

    ::chmod(programFolder.c_str(), 0755);
    EXPECT_EQ(entriesOf(programFolder), before);
    const std::string settings = readFile(home / "config/Tasklane/Tasklane.ini");
    EXPECT_THAT(settings, HasSubstr("[Information]\r\nVersion=Tasklane 4 - 4.3.0.0\r\n"));
    EXPECT_THAT(settings, HasSubstr("FirstRun=0\r\n"));
}

// An ordinary user cannot write to the installed program's folder: the editor keeps its settings
// in $XDG_CONFIG_HOME/Tasklane/ and writes nothing beside the program.
TEST_F(Package, ExtractedEditorKeepsItsSettingsInTheUsersConfigFolder) {
    // Also when the tests run as an ordinary user: the folder is read-only then.
    expectSettingsInTheConfigFolder(root("usr/bin/tasklane"), root("usr/lib/tasklane"),
                                    ::geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt,
                                    false);
}

// Root may write anywhere, the installed program's folder included; the program still keeps
// its settings in root's configuration folder, so removing the package leaves nothing behind.
TEST_F(Package, ExtractedEditorRunByRootWritesNothingIntoItsFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    expectSettingsInTheConfigFolder(root("usr/bin/tasklane"), root("usr/lib/tasklane"),
                                    std::nullopt, true);
}

TEST_F(Package, DesktopEntryAndMetadataPassTheirValidators) {
    const std::string entry = root("usr/share/applications/tasklane.desktop");
    EXPECT_EQ(readFile(entry), expectedDesktopEntry("/usr/bin/tasklane"));
    const ProcessResult desktop = runTool({"desktop-file-validate", entry});
    EXPECT_EQ(desktop.exitCode, 0);
    EXPECT_EQ(desktop.out + desktop.err, "");

    const ProcessResult appstream =
        runTool({"appstreamcli", "validate", "--no-net", "--pedantic",
                 root("usr/share/metainfo/org.example.tasklane.metainfo.xml")});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out << appstream.err;
    const std::string metainfo =
        readFile(root("usr/share/metainfo/org.example.tasklane.metainfo.xml"));
    EXPECT_THAT(metainfo,
                HasSubstr("<launchable type=\"desktop-id\">tasklane.desktop</launchable>"));
    EXPECT_THAT(metainfo, HasSubstr("<release version=\"4.3.0.0\""));
    EXPECT_THAT(metainfo, HasSubstr("<caption>The editor with a batch of every command</caption>"));
    EXPECT_THAT(metainfo,
                HasSubstr("<image>https://tasklane.example.org/screenshots/editor.png</image>"));
}

// A user's "Register Tln file type" writes the very entry and MIME package the package installs.
TEST_F(Package, ARegistrationForOneUserWritesTheInstalledFiles) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    ScopedEnv dataDirs("XDG_DATA_DIRS", dir / "none");
    ASSERT_TRUE(RegisterScriptFileType("/usr/bin/tasklane", "").ok);
    EXPECT_EQ(readFile(dir / "data/applications/tasklane.desktop"),
              readFile(root("usr/share/applications/tasklane.desktop")));
    EXPECT_EQ(readFile(dir / "data/mime/packages/tasklane.xml"),
              readFile(root("usr/share/mime/packages/tasklane.xml")));
}

TEST_F(Package, ManualPageRenders) {
    const ProcessResult man =
        runTool({"man", "--warnings", "-l", root("usr/share/man/man1/tasklane.1.gz")},
                {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}});
    EXPECT_EQ(man.exitCode, 0) << man.err;
    EXPECT_EQ(man.err, ""); // no formatting warnings
    EXPECT_THAT(man.out, testing::StartsWith("TASKLANE(1)"));
    for (const char* heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "WAYS TO START", "OPTIONS", "SCRIPT FORMAT",
          "PLACEHOLDERS", "EXIT STATUS", "FILES", "EXAMPLES"}) {
        EXPECT_THAT(man.out, HasSubstr("\n" + std::string(heading) + "\n"));
    }
    EXPECT_THAT(man.out, HasSubstr("tasklane -execute script.tln argument..."));
    EXPECT_THAT(man.out, HasSubstr("--exit-status"));
}

// ---- cmake --install into a prefix of the test's own ----

class Installed : public testing::Test {
  protected:
    void SetUp() override {
        ::chmod(dir.path().c_str(), 0755);
        const ProcessResult install =
            runToEnd({CMAKE_COMMAND, "--install", TASKLANE_BUILD_DIR, "--prefix", prefix("")});
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }
    // A prefix whose program needs quoting in the entry's Exec lines.
    // A user's session whose system data folders are the prefix's and the machine's.
    Environment desktopOfThePrefix(const std::optional<std::string>& display) const {
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "runtime");
        ::chmod((dir / "runtime").c_str(), 0700);
        return {{"HOME", dir / "home"},
                {"XDG_RUNTIME_DIR", dir / "runtime"},
                {"XDG_DATA_HOME", dir / "home/data"},
                {"XDG_CONFIG_HOME", dir / "home/config"},
                {"XDG_DATA_DIRS", prefix("share") + ":/usr/share"},
                {"XDG_CONFIG_DIRS", dir / "none"},
                {"XDG_CURRENT_DESKTOP", std::nullopt},
                {"DISPLAY", display},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"QT_QPA_PLATFORM", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
    }
    std::string prefix(const std::string& path) const {
        return dir / ("Tasklane's prefix/" + path);
    }

    TempDir dir;
};

TEST_F(Installed, PrefixHoldsTheDesktopFilesAndTheProgramFindsItsPages) {
    EXPECT_EQ(readFile(prefix("share/applications/tasklane.desktop")),
              expectedDesktopEntry("\"" + prefix("bin/tasklane") + "\""));
    for (const char* file :
         {"share/mime/packages/tasklane.xml", "share/icons/hicolor/scalable/apps/tasklane.svg",
          "share/icons/hicolor/48x48/apps/tasklane.png",
          "share/icons/hicolor/48x48/mimetypes/application-x-tasklane-script.png",
          "share/man/man1/tasklane.1.gz", "share/metainfo/org.example.tasklane.metainfo.xml",
          "share/tasklane/help/index.html"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix(file))) << file;
    }
    const ProcessResult help = runToEnd({prefix("bin/tasklane"), "--help"}, headlessEnvironment());
    EXPECT_THAT(help.out,
                HasSubstr("\nHelp pages: " + fs::canonical(prefix("share/tasklane/help")).string() +
                          "/index.html\n"));
}

// With the prefix among the system's data folders and its databases built, the desktop knows
// the script type, and opening a script runs it through the installed entry.
TEST_F(Installed, DesktopOfThePrefixKnowsTheScriptTypeAndOpensScripts) {
    ASSERT_EQ(runTool({"update-mime-database", prefix("share/mime")}).exitCode, 0);
    ASSERT_EQ(runTool({"update-desktop-database", prefix("share/applications")}).exitCode, 0);
    const Environment env = desktopOfThePrefix(std::nullopt);
    writeFile(dir / "a.tln", makeDirScript(dir / "made-by-gio"));
    const ProcessResult type = runTool({"xdg-mime", "query", "filetype", dir / "a.tln"}, env);
    EXPECT_EQ(type.exitCode, 0) << type.err;
    EXPECT_EQ(type.out, "application/x-tasklane-script\n");

    const ProcessResult open = runTool({"gio", "open", dir / "a.tln"}, env);
    EXPECT_EQ(open.exitCode, 0) << open.err;
    EXPECT_TRUE(eventually([&] { return fs::is_directory(dir / "made-by-gio"); }))
        << "the script did not run; gio said: " << open.out << open.err;
}

// Started from the application menu the entry has no script to give: the program opens the
// editor.
TEST_F(Installed, EntryStartedFromTheMenuOpensTheEditor) {
    XServer server(true);
    ASSERT_FALSE(server.display().empty()) << server.error();
    // The program it starts keeps gio's output: gio's end is waited for, not the output's.
    ChildProcess launch(toolPath("gio"), {"launch", prefix("share/applications/tasklane.desktop")},
                        {.env = desktopOfThePrefix(server.display())});
    const auto launched = launch.waitExit(20s);
    EXPECT_TRUE(launched && WIFEXITED(*launched) && WEXITSTATUS(*launched) == 0);

    EditorWindow windows(server.display());
    const std::string window = windows.waitShown(0);
    ASSERT_FALSE(window.empty()) << "no editor window";
    const pid_t pid = windows.pidOf(window);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
              fs::canonical(prefix("lib/tasklane/tasklane")));
    ASSERT_TRUE(windows.close(window));
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + std::to_string(pid)); }, 20s))
        << "the editor did not end";
}
