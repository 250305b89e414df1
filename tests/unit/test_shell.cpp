// The file type and the log-in entry in a private desktop set-up, checked with the desktop's
// real tools: xdg-mime, xdg-open, gio, desktop-file-validate and the dex autostart runner.
#include "common/data.h"
#include "platform/posix/desktopentry_posix.h"
#include "platform/process.h"
#include "shell/autostart.h"
#include "shell/filetype.h"
#include "support/desktopentry.h"
#include "support/externaltools.h"
#include "support/launchsupport.h"
#include "support/ordinaryuser.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using launchtest::eventually;
using launchtest::ScopedEnv;
using platform::detail::DesktopExecArgument;
using platform::detail::DesktopStringValue;

namespace fs = std::filesystem;

namespace {

// A real 1x1 PNG picture.
const std::string IconBytes(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
    "\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63"
    "\x50\x70\x48\xf8\x0f\x00\x03\x04\x01\xc0\x80\x28\x70\xda\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    70);

// The shared-mime-info package that registration must write byte for byte, both the first time and
// again after it was edited by hand. Its *.tln glob is what lets `xdg-mime query filetype` report
// the type for a.tln further down.
const std::string ExpectedPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-tasklane-script">
    <comment>Tasklane Script</comment>
    <sub-class-of type="text/plain"/>
    <generic-icon name="text-x-script"/>
    <glob pattern="*.tln"/>
  </mime-type>
</mime-info>
)";

// A script of one "MakeDir" item.
std::string makeDirScript(const std::string& folder) {
    // Lines are separated by CRLF, and the folder is put in unquoted, so a folder with blanks
    // appears in the script text as it is. The tests find out that a script ran by polling for
    // this folder.
    return "Tasklane 3.0\r\nMakeDir " + folder + "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
}

// Runs one of the desktop's tools (found in PATH) and collects what it wrote.
ProcessResult runTool(std::vector<std::string> argv) {
    // Only argv[0] is replaced by the resolved path. The remaining arguments go on unchanged as
    // separate vector elements.
    argv[0] = toolPath(argv[0]);
    return runToEnd(argv);
}

// A folder awkward for every layer that reads an Exec line: blanks, both quotes, '$' and a
// backslash. ('%' is tested in a script's path: gio refuses an entry whose program path holds
// one, as it looks for the program before the doubled '%' is read.)
const std::string AwkwardFolder = "Tasklane's \"tools\" $HOME \\ x";

// HOME, the XDG folders and the runtime folder private to one test; no display and no desktop
// session, so nothing of the machine's own desktop takes part.
class Shell : public testing::Test {
  protected:
    // The folders are created first, then the environment is pointed at them, then the icon is
    // written and StartupDir is redirected. The runtime folder gets mode 0700 because the XDG base
    // directory rules expect the runtime folder to be private to its user.
    Shell() {
        ::chmod(dir.path().c_str(), 0755); // "nobody" must reach the folders below
        // These four back HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR. The
        // system-config folder named in XDG_CONFIG_DIRS is never created, so no system-wide
        // configuration is found.
        for (const char* folder : {"home", "data", "config", "runtime"}) {
            fs::create_directory(dir / folder);
        }
        ::chmod((dir / "runtime").c_str(), 0700);
        set("HOME", dir / "home");
        set("XDG_DATA_HOME", dir / "data");
        set("XDG_CONFIG_HOME", dir / "config");
        set("XDG_DATA_DIRS", "/usr/share"); // the base MIME database
        set("XDG_CONFIG_DIRS", dir / "system-config");
        set("XDG_RUNTIME_DIR", dir / "runtime");
        // Each variable is unset for the test's lifetime. A test that needs a desktop or a display
        // sets it again itself with a local ScopedEnv, as the xdg-open tests do.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP",
              "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "MATE_DESKTOP_SESSION_ID", "BROWSER", "DBUS_SESSION_BUS_ADDRESS"}) {
            set(name, std::nullopt);
        }
        // This is the icon source passed to most registrations. The icon tests point elsewhere, or
        // pass an empty path, to see it skipped.
        writeFile(dir / "tasklane.png", IconBytes);
        // StartupDir is global state read by IsInAutostartFolder and the autostart tests. It is
        // saved here and put back in the destructor so no other test sees the private folder.
        savedStartupDir_ = StartupDir;
        StartupDir = dir / "config/autostart";
    }
    ~Shell() override { StartupDir = savedStartupDir_; }

    // A nullopt value unsets the variable. Holding each ScopedEnv through a unique_ptr means the
    // vector never has to move or copy one as it grows.
    void set(const std::string& name, const std::optional<std::string>& value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }

    // A copy of the built program in its own folder, as an installation would have it.
    std::string installProgram(const std::string& folder) const {
        // std::filesystem::copy_file with default options throws if the target already exists, so
        // each folder can take one installation per test. The 0755 mode lets the launched copy
        // run, whatever mode the copy kept.
        fs::create_directories(folder);
        const std::string program = folder + "/tasklane";
        fs::copy_file(TASKLANE_BINARY, program);
        ::chmod(program.c_str(), 0755);
        return program;
    }

    // A script in a folder with blanks that makes `made` when it runs.
    std::string writeScript(const std::string& made) const {
        // The folder name contains a blank, so every launcher must pass the script path as a
        // single argument.
        fs::create_directories(dir / "my scripts");
        const std::string script = dir / "my scripts/a.tln";
        writeFile(script, makeDirScript(made));
        return script;
    }

    // This is the desktop entry under XDG_DATA_HOME that registration writes. Its trailing
    // `applications/` folder is also where the tools build mimeinfo.cache.
    std::string entryPath() const { return dir / "data/applications/tasklane.desktop"; }
    // The per-user defaults list under XDG_CONFIG_HOME.
    std::string mimeAppsPath() const { return dir / "config/mimeapps.list"; }

    // Both the exit code and the combined output are checked, so even a warning or hint from the
    // validator fails the test.
    void expectValid(const std::string& entry) {
        const ProcessResult validation = runTool({"desktop-file-validate", entry});
        EXPECT_EQ(validation.exitCode, 0) << entry;
        EXPECT_EQ(validation.out + validation.err, "") << entry;
    }

    // Registration run by a user without root's powers; what it returned comes back through a
    // pipe.
    ShellResult registerAsOrdinaryUser(const std::string& program) {
        // The pipe is made before the registration runs. The writing side closes the read end, and
        // this side closes the write end after runAsOrdinaryUser returns, so the read loop below
        // ends at end-of-file.
        int fds[2];
        if (::pipe(fds) != 0) {
            return {false, "no pipe"};
        }
        const int rc = runAsOrdinaryUser([&] {
            ::close(fds[0]);
            const ShellResult result = RegisterScriptFileType(program, dir / "tasklane.png");
            const std::string message = (result.ok ? "1" : "0") + result.error;
            const bool written =
                ::write(fds[1], message.data(), message.size()) == ssize_t(message.size());
            return written ? 0 : 1;
        });
        ::close(fds[1]);
        std::string message;
        char buffer[4096];
        // The loop reads in chunks until read returns 0 (end-of-file) or -1, appending each chunk.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
            message.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        EXPECT_EQ(rc, 0) << "the registration did not run as an ordinary user";
        // An empty message means the registration side never wrote anything, so the result is
        // reported as a failure with a marker text.
        if (message.empty()) {
            return {false, "(nothing reported)"};
        }
        return {message[0] == '1', message.substr(1)};
    }

    // `dir / name` gives a string path inside this test's temporary folder and is used throughout
    // the fixture and tests.
    TempDir dir;

  private:
    // Members are destroyed after the destructor body, in reverse order: savedStartupDir_, then
    // env_, then dir. So the environment overrides end before the temporary folder goes.
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::string savedStartupDir_;
};

} // namespace

// ---- Exec lines and string values ----

TEST(DesktopExecArgument, PlainPathStaysBare) {
    // A path without any reserved character comes back unchanged, with no quotes.
    EXPECT_EQ(DesktopExecArgument("/opt/tasklane/tasklane"), "/opt/tasklane/tasklane");
    EXPECT_EQ(DesktopExecArgument("/usr/lib/tasklane-3.0/tasklane"),
              "/usr/lib/tasklane-3.0/tasklane");
}

// Any reserved character, a blank among them, makes the whole argument wrapped in double quotes.
// Characters such as ' ; & | * stay as they are inside the quotes.
TEST(DesktopExecArgument, ReservedCharactersAreQuotedAndEscaped) {
    EXPECT_EQ(DesktopExecArgument("/opt/my tools/tasklane"), "\"/opt/my tools/tasklane\"");
    EXPECT_EQ(DesktopExecArgument("/a/it's"), "\"/a/it's\"");
    EXPECT_EQ(DesktopExecArgument("/a/(x);y&z|w<v>u*t?s#r~q"), "\"/a/(x);y&z|w<v>u*t?s#r~q\"");
    // Inside the quotes '"', '`', '$' and '\' get a backslash; every backslash is then escaped
    // again, because the whole line is a string value.
    EXPECT_EQ(DesktopExecArgument("/a/\"q\""), R"("/a/\\"q\\"")");
    // Trace: '$' gets a backslash inside the quotes (\$), and that backslash is doubled as a
    // string value, giving \\$.
    EXPECT_EQ(DesktopExecArgument("/a/$HOME"), R"("/a/\\$HOME")");
    EXPECT_EQ(DesktopExecArgument("/a/`id`"), R"("/a/\\`id\\`")");
    EXPECT_EQ(DesktopExecArgument("/a/b\\c"), R"("/a/b\\\\c")");
    // Here the input holds a real tab and the expected text holds backslash-t. The tab forces
    // quoting, and the string-value escaping turns it into \t; a newline becomes \n the same way.
    EXPECT_EQ(DesktopExecArgument("/a/tab\there"), R"("/a/tab\there")");
    EXPECT_EQ(DesktopExecArgument("/a/line\nend"), R"("/a/line\nend")");
    // An empty path becomes a quoted empty string, so it still counts as one argument.
    EXPECT_EQ(DesktopExecArgument(""), R"("")");
}

TEST(DesktopExecArgument, PercentIsDoubled) {
    // A percent sign alone needs no quotes. It is doubled so it cannot be read as a field code.
    EXPECT_EQ(DesktopExecArgument("/a/100%"), "/a/100%%");
    // The blank forces quotes, and the %f in the path is doubled to %%f so it is not replaced by a
    // file name.
    EXPECT_EQ(DesktopExecArgument("/a b/%f"), "\"/a b/%%f\"");
}

// Only a leading blank becomes \s; a blank inside the text, as in "plain name", stays as it is.
TEST(DesktopStringValue, EscapesBackslashesLineEndsAndALeadingBlank) {
    EXPECT_EQ(DesktopStringValue("plain name"), "plain name");
    EXPECT_EQ(DesktopStringValue("a\\b"), "a\\\\b");
    EXPECT_EQ(DesktopStringValue("a\nb\tc\rd"), "a\\nb\\tc\\rd");
    EXPECT_EQ(DesktopStringValue(" lead"), "\\slead");
}

// ---- Register the file type ----

TEST_F(Shell, RegisterWritesTheFileTypeForThisUser) {
    // Registration with an absolute path and a real icon must produce the package, the entry, the
    // icon and the defaults list.
    const ShellResult result =
        RegisterScriptFileType("/opt/tasklane/tasklane", dir / "tasklane.png");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(readFile(dir / "data/mime/packages/tasklane.xml"), ExpectedPackage);
    EXPECT_EQ(readFile(entryPath()), expectedDesktopEntry("/opt/tasklane/tasklane"));
    // The icon goes into the per-user hicolor theme at 256x256 under the apps context. Its bytes
    // are copied unchanged.
    EXPECT_EQ(readFile(dir / "data/icons/hicolor/256x256/apps/tasklane.png"), IconBytes);
    // When no defaults list existed, a new one holds only the Default Applications group with the
    // one key.
    EXPECT_EQ(readFile(mimeAppsPath()),
              "[Default Applications]\napplication/x-tasklane-script=tasklane.desktop\n");
    // The caches were built by the desktop's own tools.
    EXPECT_TRUE(fs::exists(dir / "data/mime/application/x-tasklane-script.xml"));
    EXPECT_NE(readFile(dir / "data/applications/mimeinfo.cache")
                  .find("application/x-tasklane-script=tasklane.desktop;"),
              std::string::npos);

    // The file only needs the right extension. xdg-mime then reports the type from the package's
    // glob.
    writeFile(dir / "a.tln", "Tasklane 3.0\r\n");
    const ProcessResult type = runTool({"xdg-mime", "query", "filetype", dir / "a.tln"});
    EXPECT_EQ(type.exitCode, 0) << type.err;
    EXPECT_EQ(type.out, "application/x-tasklane-script\n");
    const ProcessResult app =
        runTool({"xdg-mime", "query", "default", "application/x-tasklane-script"});
    EXPECT_EQ(app.exitCode, 0) << app.err;
    EXPECT_EQ(app.out, "tasklane.desktop\n");
    expectValid(entryPath());
}

// An empty icon path is accepted. The Exec argument is quoted because of the blank.
TEST_F(Shell, ProgramPathThatNeedsIt_IsQuotedInTheExecLines) {
    ASSERT_TRUE(RegisterScriptFileType("/opt/my tools/tasklane", "").ok);
    EXPECT_EQ(readFile(entryPath()), expectedDesktopEntry("\"/opt/my tools/tasklane\""));
    expectValid(entryPath());

    const std::string awkward = "/opt/" + AwkwardFolder + "/tasklane";
    ASSERT_TRUE(RegisterScriptFileType(awkward, "").ok);
    EXPECT_EQ(readFile(entryPath()),
              expectedDesktopEntry(R"("/opt/Tasklane's \\"tools\\" \\$HOME \\\\ x/tasklane")"));
    expectValid(entryPath());
}

TEST_F(Shell, RelativeProgramPathIsMadeAbsolute) {
    const auto previous = fs::current_path();
    // The working directory is put back before the ASSERT, so a failing assertion cannot leave the
    // process inside the temporary folder. The program file does not have to exist for the path to
    // be made absolute.
    fs::current_path(dir.path());
    const ShellResult result = RegisterScriptFileType("bin/tasklane", "");
    fs::current_path(previous);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readFile(entryPath()), expectedDesktopEntry(dir / "bin/tasklane"));
}

TEST_F(Shell, MissingOrEmptyIconIsSkipped) {
    // A missing icon file and an empty icon path both still succeed. No icons folder is created,
    // and the default is still written.
    EXPECT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", dir / "no-such.png").ok);
    EXPECT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", "").ok);
    EXPECT_FALSE(fs::exists(dir / "data/icons"));
    EXPECT_EQ(readFile(mimeAppsPath()),
              "[Default Applications]\napplication/x-tasklane-script=tasklane.desktop\n");
}

// Opening a script from a GNOME session: xdg-open hands it to gio, which reads the Exec line
// by the desktop entry rules, so a program folder with every awkward character still works.
TEST_F(Shell, XdgOpenOnAGnomeSessionRunsTheScript) {
    const std::string program = installProgram(dir / AwkwardFolder);
    ASSERT_TRUE(RegisterScriptFileType(program, dir / "tasklane.png").ok);
    const std::string made = dir / "made-by-xdg-open";
    const std::string script = writeScript(made);
    // The local ScopedEnv overrides the fixture's unset value only for this test.
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");

    const ProcessResult open = runTool({"xdg-open", script});
    EXPECT_EQ(open.exitCode, 0) << open.err;
    // eventually polls because the program may run only after the tool has returned.
    EXPECT_TRUE(eventually([&] { return fs::is_directory(made); }))
        << "the script did not run; xdg-open said: " << open.out << open.err;
}

// No desktop variable is set here, so gio reads the entry itself, following the desktop entry
// rules.
TEST_F(Shell, GioOpenRunsTheScript) {
    const std::string program = installProgram(dir / AwkwardFolder);
    ASSERT_TRUE(RegisterScriptFileType(program, dir / "tasklane.png").ok);
    const std::string made = dir / "made-by-gio-open";
    const std::string script = writeScript(made);

    const ProcessResult open = runTool({"gio", "open", script});
    EXPECT_EQ(open.exitCode, 0) << open.err;
    EXPECT_TRUE(eventually([&] { return fs::is_directory(made); }))
        << "the script did not run; gio said: " << open.out << open.err;
}

// Without a desktop of its own xdg-open reads the desktop entry itself and takes the first word
// of the Exec line literally; a program path that needs no quotes is therefore written bare. It
// consults the default applications only when it sees a display; the program finds none that
// answers and runs the script headless.
TEST_F(Shell, XdgOpenOnAPlainDesktopRunsTheScript) {
    const std::string program = installProgram(dir / "programs");
    ASSERT_TRUE(RegisterScriptFileType(program, "").ok);
    // This ASSERT checks that the Exec argument really is bare before relying on xdg-open taking
    // the first word literally.
    ASSERT_EQ(readFile(entryPath()), expectedDesktopEntry(dir / "programs/tasklane"));
    const std::string made = dir / "made-by-plain-xdg-open";
    const std::string script = writeScript(made);
    ScopedEnv display("DISPLAY", ":93");

    const ProcessResult open = runTool({"xdg-open", script});
    EXPECT_EQ(open.exitCode, 0) << open.err;
    EXPECT_TRUE(eventually([&] { return fs::is_directory(made); }))
        << "the script did not run; xdg-open said: " << open.out << open.err;
}

// Re-registering replaces only the value of the script type's key, in place. The hand-written
// comment line, the other keys, their order and the other groups all stay.
TEST_F(Shell, RegisteringAgainRewritesTheFilesWholeAndKeepsOtherDefaults) {
    fs::create_directories(dir / "config");
    const std::string before = "# set by hand\n"
                               "[Default Applications]\n"
                               "text/plain=my-editor.desktop\n"
                               "application/x-tasklane-script=someone-else.desktop\n"
                               "image/png=viewer.desktop\n"
                               "\n"
                               "[Added Associations]\n"
                               "image/png=viewer.desktop;paint.desktop;\n";
    writeFile(mimeAppsPath(), before);
    // The other type's application must exist, or the tools pass over it.
    fs::create_directories(dir / "data/applications");
    writeFile(dir / "data/applications/my-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=My editor\nExec=/bin/true %f\n"
              "MimeType=text/plain;\n");
    ASSERT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", dir / "tasklane.png").ok);
    const std::string after = "# set by hand\n"
                              "[Default Applications]\n"
                              "text/plain=my-editor.desktop\n"
                              "application/x-tasklane-script=tasklane.desktop\n"
                              "image/png=viewer.desktop\n"
                              "\n"
                              "[Added Associations]\n"
                              "image/png=viewer.desktop;paint.desktop;\n";
    EXPECT_EQ(readFile(mimeAppsPath()), after);

    // Additions made by hand in between.
    writeFile(entryPath(), readFile(entryPath()) + "X-Added-By-Hand=true\n");
    writeFile(dir / "data/mime/packages/tasklane.xml", "<mime-info/>\n");
    writeFile(dir / "data/icons/hicolor/256x256/apps/tasklane.png", "not a picture");
    ASSERT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", dir / "tasklane.png").ok);
    EXPECT_EQ(readFile(entryPath()), expectedDesktopEntry("/opt/tasklane/tasklane"));
    EXPECT_EQ(readFile(dir / "data/mime/packages/tasklane.xml"), ExpectedPackage);
    EXPECT_EQ(readFile(dir / "data/icons/hicolor/256x256/apps/tasklane.png"), IconBytes);
    EXPECT_EQ(readFile(mimeAppsPath()), after);

    const ProcessResult text = runTool({"xdg-mime", "query", "default", "text/plain"});
    EXPECT_EQ(text.out, "my-editor.desktop\n");
    const ProcessResult app =
        runTool({"xdg-mime", "query", "default", "application/x-tasklane-script"});
    EXPECT_EQ(app.out, "tasklane.desktop\n");
}

// When a Default Applications group exists, the key is added at its end, before the blank line and
// the next group.
TEST_F(Shell, DefaultGoesIntoTheExistingGroupOrANewOne) {
    writeFile(mimeAppsPath(), "[Default Applications]\n"
                              "text/plain=my-editor.desktop\n"
                              "\n"
                              "[Removed Associations]\n"
                              "text/html=browser.desktop;\n");
    ASSERT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", "").ok);
    EXPECT_EQ(readFile(mimeAppsPath()), "[Default Applications]\n"
                                        "text/plain=my-editor.desktop\n"
                                        "application/x-tasklane-script=tasklane.desktop\n"
                                        "\n"
                                        "[Removed Associations]\n"
                                        "text/html=browser.desktop;\n");

    // Here the file has no Default group and no final newline. The last line is ended, a blank
    // line is added, and the new group is appended at the end.
    writeFile(mimeAppsPath(), "[Added Associations]\n"
                              "text/plain=my-editor.desktop;");
    ASSERT_TRUE(RegisterScriptFileType("/opt/tasklane/tasklane", "").ok);
    EXPECT_EQ(readFile(mimeAppsPath()), "[Added Associations]\n"
                                        "text/plain=my-editor.desktop;\n"
                                        "\n"
                                        "[Default Applications]\n"
                                        "application/x-tasklane-script=tasklane.desktop\n");
}

// The data and config folders are opened to everyone so the ordinary user can write to them, while
// applications is made read-only. The entry step must fail because registration runs as that user
// and not as the possibly-root test process.
TEST_F(Shell, RefusedDesktopEntryStopsTheRegistration) {
    ::chmod((dir / "data").c_str(), 0777);
    ::chmod((dir / "config").c_str(), 0777);
    fs::create_directory(dir / "data/applications");
    ::chmod((dir / "data/applications").c_str(), 0555);

    const ShellResult result = registerAsOrdinaryUser("/opt/tasklane/tasklane");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "Failed to set data for '" + (dir / "data/applications/tasklane.desktop") + "'");
    // The step before stays; nothing after it happened.
    EXPECT_EQ(readFile(dir / "data/mime/packages/tasklane.xml"), ExpectedPackage);
    // Together with the checks in the next test, these show the order of steps: package, then
    // desktop entry, then icon, then defaults list, then caches. A failing step leaves earlier
    // files in place and skips all later ones.
    EXPECT_EQ(entriesOf(dir / "data/applications"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "data/icons"));
    EXPECT_FALSE(fs::exists(mimeAppsPath()));
    // Only the packages folder exists under mime, which shows that the MIME database cache was
    // never built.
    EXPECT_EQ(entriesOf(dir / "data/mime"), std::vector<std::string>{"packages"});
}

// With data read-only, the very first step, creating mime/packages, fails. Nothing at all is left
// under data or config.
TEST_F(Shell, FolderThatCannotBeCreatedStopsTheRegistration) {
    ::chmod((dir / "data").c_str(), 0555);
    ::chmod((dir / "config").c_str(), 0777);

    const ShellResult result = registerAsOrdinaryUser("/opt/tasklane/tasklane");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Failed to create key " + (dir / "data/mime/packages"));
    EXPECT_EQ(entriesOf(dir / "data"), std::vector<std::string>{});
    EXPECT_EQ(entriesOf(dir / "config"), std::vector<std::string>{});
}

// This runs as the test's own user. The icon and the entry were already written, but the
// applications folder holds no mimeinfo.cache and mime holds only packages.
TEST_F(Shell, ReadOnlyDefaultsListStopsBeforeTheCachesAreBuilt) {
    const std::string before = "[Default Applications]\ntext/plain=my-editor.desktop\n";
    writeFile(mimeAppsPath(), before);
    ::chmod(mimeAppsPath().c_str(), 0444); // read-only holds for root as well

    const ShellResult result =
        RegisterScriptFileType("/opt/tasklane/tasklane", dir / "tasklane.png");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Failed to set data for '" + mimeAppsPath() + "'");
    EXPECT_EQ(readFile(mimeAppsPath()), before);
    EXPECT_EQ(readFile(dir / "data/icons/hicolor/256x256/apps/tasklane.png"), IconBytes);
    EXPECT_EQ(entriesOf(dir / "data/applications"), std::vector<std::string>{"tasklane.desktop"});
    EXPECT_EQ(entriesOf(dir / "data/mime"), std::vector<std::string>{"packages"});
}

// ---- The log-in (autostart) folder ----

TEST_F(Shell, ScriptDirectlyInTheAutostartFolderIsRecognised) {
    // Only a file directly inside StartupDir counts. A subfolder, a different letter case or a
    // relative name does not.
    EXPECT_TRUE(IsInAutostartFolder(dir / "config/autostart/nightly.tln"));
    EXPECT_FALSE(IsInAutostartFolder(dir / "config/autostart/sub/nightly.tln"));
    EXPECT_FALSE(IsInAutostartFolder(dir / "config/Autostart/nightly.tln"));
    EXPECT_FALSE(IsInAutostartFolder(dir / "config/nightly.tln"));
    EXPECT_FALSE(IsInAutostartFolder("nightly.tln"));
    // A trailing slash on StartupDir still matches the same script.
    StartupDir = dir / "config/autostart/";
    EXPECT_TRUE(IsInAutostartFolder(dir / "config/autostart/nightly.tln"));
    // With an empty StartupDir nothing matches, not even a file at the root or a bare name.
    StartupDir.clear();
    EXPECT_FALSE(IsInAutostartFolder("/nightly.tln"));
    EXPECT_FALSE(IsInAutostartFolder("nightly.tln"));
}

TEST_F(Shell, AutostartEntryIsTheScriptNameWithDesktopAdded) {
    // The full script name, extension included, gets .desktop appended.
    EXPECT_EQ(AutostartEntryPath("/home/me/.config/autostart/nightly.tln"),
              "/home/me/.config/autostart/nightly.tln.desktop");
}

TEST_F(Shell, ScriptSavedInTheAutostartFolderRunsAtLogIn) {
    const std::string program = installProgram(dir / "my tools");
    const std::string made = dir / "made at log-in";
    // The fixture only sets StartupDir and does not create it, so the test creates it here.
    fs::create_directories(StartupDir);
    const std::string script = StartupDir + "/evening run.tln";
    writeFile(script, makeDirScript(made));
    ASSERT_TRUE(IsInAutostartFolder(script));

    const ShellResult result = WriteAutostartEntry(script, program);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.error, "");
    const std::string entry = StartupDir + "/evening run.tln.desktop";
    // Name is the script name without its .tln extension. The program and the script are each
    // quoted as one Exec argument, with the -execute option between them.
    const std::string expected = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=evening run\n"
                                 "Comment=Tasklane script run at log-in\n"
                                 "Icon=tasklane\n"
                                 "Exec=\"" +
                                 program + "\" -execute \"" + script +
                                 "\"\n"
                                 "Terminal=false\n"
                                 "X-GNOME-Autostart-enabled=true\n";
    EXPECT_EQ(readFile(entry), expected);
    expectValid(entry);

    // The session's autostart runner, as at log-in.
    const ProcessResult login = runTool({"dex", "--autostart", "--environment", "GNOME"});
    EXPECT_EQ(login.exitCode, 0) << login.out << login.err;
    EXPECT_TRUE(eventually([&] { return fs::is_directory(made); }))
        << "the script did not run; dex said: " << login.out << login.err;

    // Saved again under the same name: the entry is written whole again.
    writeFile(entry, readFile(entry) + "Hidden=true\n");
    EXPECT_TRUE(WriteAutostartEntry(script, program).ok);
    EXPECT_EQ(readFile(entry), expected);
}

// GNOME's session starts log-in entries through the same library as gio; a program and a
// script in folders with every awkward character still run.
TEST_F(Shell, AutostartEntryWithAwkwardPathsRunsThroughGio) {
    const std::string program = installProgram(dir / AwkwardFolder);
    const std::string made = dir / "made at log-in";
    // The " 100%" part puts a percent sign in the script's path, where gio accepts it, rather than
    // in the program's path.
    const std::string folder = StartupDir + "/" + AwkwardFolder + " 100%";
    fs::create_directories(folder);
    const std::string script = folder + "/it's \"$USER\".TLN";
    writeFile(script, makeDirScript(made));

    ASSERT_TRUE(WriteAutostartEntry(script, program).ok);
    const std::string entry = script + ".desktop";
    const std::string text = readFile(entry);
    // The Name shows that the upper-case .TLN extension is still removed, and that quotes and '$'
    // need no escaping in a string value.
    EXPECT_NE(text.find("\nName=it's \"$USER\"\n"), std::string::npos) << text;
    expectValid(entry);

    const ProcessResult launch = runTool({"gio", "launch", entry});
    EXPECT_EQ(launch.exitCode, 0) << launch.out << launch.err;
    EXPECT_TRUE(eventually([&] { return fs::is_directory(made); }))
        << "the script did not run; gio said: " << launch.out << launch.err;
}

// A read-only existing entry makes the write fail. This runs as the test's own user.
TEST_F(Shell, AutostartEntryThatCannotBeWrittenIsReported) {
    fs::create_directories(StartupDir);
    const std::string script = StartupDir + "/nightly.tln";
    writeFile(script, makeDirScript(dir / "x"));
    writeFile(script + ".desktop", "kept\n");
    ::chmod((script + ".desktop").c_str(), 0444);

    const ShellResult result = WriteAutostartEntry(script, "/opt/tasklane/tasklane");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Failed to set data for '" + script + ".desktop'");
    // The failed write leaves the old entry's content untouched.
    EXPECT_EQ(readFile(script + ".desktop"), "kept\n");
}
