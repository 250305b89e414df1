// The editor on a real X server with a window manager, driven the way a user drives it: keys
// pressed in its window, files dragged onto it from another program, menus opened with the
// keyboard, the context menu with the mouse, questions answered and the save dialog filled in,
// windows closed through the window manager. Saved files and the settings file are compared
// line for line or byte for byte, and every step leaves a screenshot in TASKLANE_SCREENSHOT_DIR.
#include "process/xserver.h"
#include "support/childprocess.h"
#include "support/currentfolder.h"
#include "support/externaltools.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

const std::string ScreenshotDir = TASKLANE_SCREENSHOT_DIR;
const std::string MainTitle = "^Tasklane$";
const std::string SplashTitle = "^Tasklane, loading \\.\\.\\.$";
const std::string QuestionTitle = "^Tasklane confirmation dialog$";

// Polls until the condition holds; false when it still does not after `limit`.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The lines of a text, without their line ends ("\n" or "\r\n"); no last empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The lines of one section of a settings file, without the blank ones.
std::vector<std::string> sectionOf(const std::string& text, const std::string& section) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : linesOf(text)) {
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
        } else if (inside && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Runs a short X tool (xdotool, xwininfo, xprop, import) on the test's display; its output when
// it ended with status 0 within the limit. `quiet` takes its error output into the output, for
// tools asked about windows that may go at any moment.
std::optional<std::string> runTool(const std::string& name, const std::vector<std::string>& args,
                                   std::chrono::milliseconds limit = 10s, bool quiet = false) {
    ChildProcess::Options options;
    options.mergeStderr = quiet;
    ChildProcess tool(toolPath(name), args, options);
    auto output = tool.readAll(limit);
    const auto status = tool.waitExit(limit);
    if (!output || !status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return std::nullopt;
    }
    return output;
}

std::optional<std::string> xdotool(const std::vector<std::string>& args) {
    return runTool("xdotool", args);
}

// Presses keys (xdotool key names, several separated by blanks) one after the other.
bool pressKeys(const std::string& keys) {
    std::vector<std::string> args{"key"};
    std::size_t start = 0;
    for (auto end = keys.find(' '); start != std::string::npos; end = keys.find(' ', start)) {
        args.push_back(keys.substr(start, end - start));
        start = end == std::string::npos ? end : end + 1;
    }
    return xdotool(args).has_value();
}

struct Geometry {
    int left = 0, top = 0, width = 0, height = 0;
    int centreX() const { return left + width / 2; }
    int centreY() const { return top + height / 2; }
    int right() const { return left + width; }
};

int numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// What xwininfo tells of a window.
struct WindowInfo {
    Geometry inside;       // on the screen, without the window manager's frame
    bool viewable = false; // mapped, and so are the windows it lies in
    bool popup = false;    // placed by the program itself past the window manager: a menu
};

std::optional<WindowInfo> windowInfo(const std::string& window) {
    const auto info = runTool("xwininfo", {"-id", window}, 10s, true);
    if (!info) {
        return std::nullopt; // gone
    }
    return WindowInfo{{numberAfter(*info, "Absolute upper-left X:"),
                       numberAfter(*info, "Absolute upper-left Y:"), numberAfter(*info, "Width:"),
                       numberAfter(*info, "Height:")},
                      info->find("Map State: IsViewable") != std::string::npos,
                      info->find("Override Redirect State: yes") != std::string::npos};
}

// Where the window's inside is on the screen, without the window manager's frame.
std::optional<Geometry> geometryOf(const std::string& window) {
    const auto info = windowInfo(window);
    return info ? std::optional<Geometry>(info->inside) : std::nullopt;
}

bool isViewable(const std::string& window) {
    const auto info = windowInfo(window);
    return info && info->viewable;
}

std::string titleOf(const std::string& window) {
    const auto name = xdotool({"getwindowname", window});
    return name ? name->substr(0, name->find('\n')) : std::string();
}

// The frame the window manager drew around the window: left, right, top, bottom; nullopt while
// it has not said.
std::optional<std::array<int, 4>> frameExtentsOf(const std::string& window) {
    const auto text = runTool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    if (!text) {
        return std::nullopt;
    }
    std::array<int, 4> extents{};
    const char* at = std::strchr(text->c_str(), '=');
    for (int& extent : extents) {
        if (at == nullptr) {
            return std::nullopt;
        }
        extent = std::atoi(at + 1);
        at = std::strchr(at + 1, ',');
    }
    return extents;
}

// The managed windows, bottom first, as the window manager stacks them.
std::vector<std::string> stackingOrder() {
    std::vector<std::string> windows;
    const auto text = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    if (!text) {
        return windows;
    }
    const char* at = std::strchr(text->c_str(), '#');
    while (at != nullptr && (at = std::strstr(at, "0x")) != nullptr) {
        char* end = nullptr;
        windows.push_back(std::to_string(std::strtoul(at, &end, 16)));
        at = end;
    }
    return windows;
}

// True when the window manager stacks `upper` above `lower`.
bool stackedAbove(const std::string& upper, const std::string& lower) {
    const std::vector<std::string> order = stackingOrder();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

// The window a dialog is transient for, in decimal as xdotool gives it; empty when none.
std::string transientFor(const std::string& window) {
    const auto text = runTool("xprop", {"-id", window, "WM_TRANSIENT_FOR"});
    const char* at = text ? std::strstr(text->c_str(), "0x") : nullptr;
    return at == nullptr ? std::string() : std::to_string(std::strtoul(at, nullptr, 16));
}

std::string rootWindow() {
    const auto text = runTool("xwininfo", {"-root"});
    const char* at = text ? std::strstr(text->c_str(), "0x") : nullptr;
    return at == nullptr ? std::string() : std::to_string(std::strtoul(at, nullptr, 16));
}

// What tells one version of a file from the next: a save may write the same bytes again, into a
// new file put in the old one's place.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    timespec modified{};
    bool operator!=(const FileState& other) const {
        return bytes != other.bytes || inode != other.inode ||
               modified.tv_sec != other.modified.tv_sec ||
               modified.tv_nsec != other.modified.tv_nsec;
    }
};

FileState fileState(const std::string& path) {
    FileState state;
    state.bytes = readFile(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        state.inode = info.st_ino;
        state.modified = info.st_mtim;
    }
    return state;
}

// The visible top-level windows of this process whose titles match the pattern (an extended
// regular expression, letter case ignored), menus included; nullopt when xdotool could not tell.
std::optional<std::vector<std::string>> visibleWindows(pid_t pid, const std::string& titlePattern) {
    // xdotool ends with status 1 both when nothing matches and when a window went while it
    // looked at it; only its error output tells the two apart. Such a search is asked again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ChildProcess::Options options;
        options.mergeStderr = true;
        ChildProcess search(toolPath("xdotool"),
                            {"search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                             "--name", titlePattern},
                            options);
        const auto output = search.readAll(10s);
        const auto status = search.waitExit(10s);
        if (!output || !status || !WIFEXITED(*status)) {
            continue;
        }
        const std::vector<std::string> lines = linesOf(*output);
        const bool onlyWindows = std::all_of(lines.begin(), lines.end(), [](const std::string& l) {
            return !l.empty() && l.find_first_not_of("0123456789") == std::string::npos;
        });
        if (onlyWindows && (WEXITSTATUS(*status) == 0) == !lines.empty()) {
            return lines;
        }
    }
    return std::nullopt;
}

// True when xdotool tells that no visible window of this process matches.
bool noWindow(pid_t pid, const std::string& titlePattern) {
    return visibleWindows(pid, titlePattern) == std::vector<std::string>{};
}

// A visible top-level window of this process whose title matches the pattern, other than
// `except`; empty when none came within the time.
std::string waitForWindow(pid_t pid, const std::string& titlePattern,
                          const std::string& except = {}) {
    std::string window;
    waitUntil([&] {
        for (const std::string& found :
             visibleWindows(pid, titlePattern).value_or(std::vector<std::string>{})) {
            if (found != except) {
                window = found;
            }
        }
        return !window.empty();
    });
    return window;
}

// The menus of this process open on the screen, left to right; nullopt when that could not be
// told.
std::optional<std::vector<Geometry>> openMenus(pid_t pid) {
    const auto windows = visibleWindows(pid, "^");
    if (!windows) {
        return std::nullopt;
    }
    std::vector<Geometry> menus;
    for (const std::string& window : *windows) {
        // One that went in the meantime is open no more.
        const auto info = windowInfo(window);
        if (info && info->viewable && info->popup) {
            menus.push_back(info->inside);
        }
    }
    std::sort(menus.begin(), menus.end(),
              [](const Geometry& a, const Geometry& b) { return a.left < b.left; });
    return menus;
}

// Waits until exactly `count` menus are open, and `also` holds for them; them, or nothing when
// that did not come.
template <typename Condition>
std::optional<std::vector<Geometry>> waitForMenus(pid_t pid, std::size_t count, Condition also) {
    std::optional<std::vector<Geometry>> menus;
    if (!waitUntil(
            [&] { return (menus = openMenus(pid)) && menus->size() == count && also(*menus); })) {
        return std::nullopt;
    }
    return menus;
}

std::optional<std::vector<Geometry>> waitForMenus(pid_t pid, std::size_t count) {
    return waitForMenus(pid, count, [](const std::vector<Geometry>&) { return true; });
}

// Gives the window the keyboard through the window manager, as a click on its title would.
bool activate(const std::string& window) {
    return waitUntil([&] {
        const auto active = xdotool({"getactivewindow"});
        if (active && active->substr(0, active->find('\n')) == window) {
            return true;
        }
        xdotool({"windowactivate", window});
        return false;
    });
}

// The program and its windows module copied into a folder of the test's own, so that the
// settings file beside the program is private; HOME and the configuration folder are private
// too.
class EditorOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << x_.error();
        std::filesystem::create_directories(temp_ / "program");
        std::filesystem::create_directories(temp_ / "home/config");
        std::filesystem::create_directories(temp_ / "runtime");
        std::filesystem::permissions(temp_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(TASKLANE_BINARY, temp_ / "program/tasklane");
        std::filesystem::copy_file(TASKLANE_WINDOWS_MODULE,
                                   temp_ / "program/libtasklane-windows.so");
        std::filesystem::create_directories(ScreenshotDir);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        shotPrefix_ = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : shotPrefix_) {
            if (c == '/') {
                c = '-';
            }
        }
        // The pointer away from every window, so that no menu item is chosen by where it rests.
        ASSERT_TRUE(xdotool({"mousemove", "2", "2"}));
    }

    ChildProcess::Options environment() const {
        ChildProcess::Options options;
        options.env["HOME"] = temp_ / "home";
        options.env["XDG_CONFIG_HOME"] = temp_ / "home/config";
        options.env["XDG_RUNTIME_DIR"] = temp_ / "runtime";
        options.env["QT_QPA_PLATFORM"] = std::nullopt;
        options.env["WAYLAND_DISPLAY"] = std::nullopt;
        options.mergeStderr = true;
        return options;
    }

    std::string settingsFile() const { return temp_ / "program/Tasklane.ini"; }

    // Starts `tasklane` with these arguments; the window is not waited for.
    void launch(const std::vector<std::string>& args) {
        editor_.reset(); // a program of an earlier step has ended
        editor_ = std::make_unique<ChildProcess>(temp_ / "program/tasklane", args, environment());
        ASSERT_GT(editor_->pid(), 0);
    }

    // Waits for the main window, whose title matches the pattern, and then for the splash to go.
    void waitForMainWindow(const std::string& titlePattern) {
        editorWindow_ = waitForWindow(editor_->pid(), titlePattern);
        ASSERT_FALSE(editorWindow_.empty()) << "no editor window\n" << editorOutput();
        // The splash comes before the main window, so it has been shown by now if at all.
        ASSERT_TRUE(waitUntil([&] { return noWindow(editor_->pid(), SplashTitle); }))
            << "the splash did not go";
    }

    // Starts `tasklane -edit <script>` and waits for its window to be shown, with the script's
    // path in its title.
    void startEditor(const std::string& script) {
        ASSERT_NO_FATAL_FAILURE(launch({"-edit", script}));
        ASSERT_NO_FATAL_FAILURE(waitForMainWindow("^Tasklane - "));
        EXPECT_EQ(titleOf(editorWindow_), "Tasklane - " + script);
        screenshot("shown");
    }

    // Saves with Ctrl+S and waits for the file to change.
    void save(const std::string& script) {
        const FileState before = fileState(script);
        ASSERT_TRUE(activate(editorWindow_));
        ASSERT_TRUE(xdotool({"key", "ctrl+s"}));
        EXPECT_TRUE(waitUntil([&] { return fileState(script) != before; }))
            << "Ctrl+S did not write the script (Save acts only once something was changed)";
        screenshot("saved");
    }

    // Closes the main window through the window manager (Alt+F4).
    void closeWindow() {
        ASSERT_TRUE(activate(editorWindow_));
        ASSERT_TRUE(xdotool({"key", "alt+F4"}));
    }

    // Waits for the program to end, with exit code 0.
    void expectEnds() {
        const auto status = editor_->waitExit(10s);
        ASSERT_TRUE(status) << "the editor did not end when its window was closed";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    void saveAndClose(const std::string& script) {
        ASSERT_NO_FATAL_FAILURE(save(script));
        ASSERT_NO_FATAL_FAILURE(closeWindow());
        ASSERT_NO_FATAL_FAILURE(expectEnds());
    }

    // Waits for the confirmation dialog, checks its title, takes a screenshot and answers it
    // with the keys; waits until it has gone.
    void answerQuestion(const std::string& keys, const std::string& shot) {
        const std::string question = waitForWindow(editor_->pid(), QuestionTitle);
        ASSERT_FALSE(question.empty()) << "no question";
        EXPECT_EQ(titleOf(question), "Tasklane confirmation dialog");
        ASSERT_TRUE(activate(question));
        screenshot(shot);
        ASSERT_TRUE(pressKeys(keys));
        EXPECT_TRUE(waitUntil([&] { return !isViewable(question); }))
            << "the question stayed after " << keys;
    }

    // Opens a menu of the menu bar with the keyboard: Alt alone puts the keyboard on the menu
    // bar, Down opens its first menu and the keys go on from there. Waits for `menus` menus to
    // be open and returns them.
    std::optional<std::vector<Geometry>> openMenuBar(const std::string& keys, std::size_t menus) {
        if (!activate(editorWindow_) || !pressKeys("alt") || !pressKeys("Down " + keys)) {
            return std::nullopt;
        }
        return waitForMenus(editor_->pid(), menus);
    }

    // A sign that the editor has handled every key and answer sent before: its File menu opens
    // from the keyboard and goes again. Whatever an earlier event would have done (ended the
    // program, closed the window, opened a dialog) has been done by then.
    void expectStillServing(const std::string& after) {
        ASSERT_TRUE(activate(editorWindow_)) << "the editor window went after " << after;
        ASSERT_TRUE(pressKeys("alt") && pressKeys("Down"));
        EXPECT_TRUE(waitForMenus(editor_->pid(), 1)) << "no menu opened after " << after;
        ASSERT_TRUE(pressKeys("Escape Escape"));
        EXPECT_TRUE(waitForMenus(editor_->pid(), 0)) << "the menu stayed after " << after;
    }

    // Whatever the editor wrote to its output and error; only once it has ended.
    std::string editorOutput() {
        if (editor_ == nullptr || editor_->running()) {
            return {};
        }
        return editor_->readAll(2s).value_or("");
    }

    // The screen after a step; the program is given a moment to paint what the step changed.
    void screenshot(const std::string& step) {
        screenshotAs(shotPrefix_ + "-" + std::to_string(++shots_) + "-" + step + ".png");
    }

    void screenshotAs(const std::string& fileName, std::chrono::milliseconds settle = 200ms) {
        std::this_thread::sleep_for(settle);
        const std::string name = ScreenshotDir + "/" + fileName;
        EXPECT_TRUE(runTool("import", {"-window", "root", name}, 20s)) << "no screenshot " << name;
    }

    XServer x_{true};
    TempDir temp_;
    std::unique_ptr<ChildProcess> editor_;
    std::string editorWindow_;

  private:
    std::string shotPrefix_;
    int shots_ = 0;
};

// ---- keys -----------------------------------------------------------------------------------

// Keys pressed (xdotool key names, several separated by blanks) or text typed, then a
// screenshot named `shot`.
struct Input {
    enum Kind { Keys, Text } kind;
    std::string value;
    std::string shot;
};

struct KeyboardCase {
    std::string name;
    std::string item;          // the script's only item, eight lines
    std::vector<Input> inputs; // from the list, which has the focus once the script is loaded
    std::string savedItem;     // the item as the saved script holds it
};

void PrintTo(const KeyboardCase& c, std::ostream* os) {
    *os << c.name;
}

// From the list back through the fields in their tab order: Working dir, the Wait check box,
// Delay, Parameter, Filename, Run Mode, Priority, Command.
std::string shiftTabs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) {
        keys += (i == 0 ? "" : " ") + std::string("shift+Tab");
    }
    return keys;
}

class EditorE2eKeys : public EditorOnX, public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(EditorE2eKeys, SavedScriptHoldsWhatWasTyped) {
    const std::string script = temp_ / "edit.tln";
    writeFile(script, "Tasklane 3.0\r\n" + GetParam().item);
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    ASSERT_TRUE(activate(editorWindow_));

    for (const Input& input : GetParam().inputs) {
        if (input.kind == Input::Keys) {
            ASSERT_TRUE(pressKeys(input.value)) << input.value;
        } else {
            ASSERT_TRUE(xdotool({"type", "--", input.value})) << input.value;
        }
        if (!input.shot.empty()) {
            screenshot(input.shot);
        }
    }
    ASSERT_NO_FATAL_FAILURE(saveAndClose(script));
    EXPECT_EQ(readFile(script), "Tasklane 3.0\r\n" + GetParam().savedItem) << editorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EditorE2eKeys,
    ::testing::Values(
        // A new file name over the old one, then "MakeDir" chosen by its first letter: the
        // parameter and working folder of a Run item do not belong to it and go.
        KeyboardCase{"FilenameThenCommandByLetter",
                     "/opt/tools/old-report.sh\r\n/opt/tools\r\n--weekly\r\n250\r\n\r\n\r\n\r\n"
                     "Normal\r\n",
                     {{Input::Keys, shiftTabs(5), "filename-focused"},
                      {Input::Keys, "Home shift+End", ""},
                      {Input::Text, "/srv/archive/2024 reports", "filename-typed"},
                      {Input::Keys, shiftTabs(3), ""},
                      {Input::Keys, "m", "command-chosen"}},
                     "MakeDir /srv/archive/2024 reports\r\n\r\n\r\n250\r\n\r\n\r\n\r\nNormal\r\n"},
        // "Copy" chosen with the Down key; Tab then skips the fields a copy does not have and
        // goes on to Filename, Parameter and Delay.
        KeyboardCase{
            "CommandByArrowKeyThenFields",
            "/home/user/draft.txt\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n",
            {{Input::Keys, shiftTabs(8), ""},
             {Input::Keys, "Down", "command-chosen"},
             {Input::Keys, "Tab Home shift+End", ""},
             {Input::Text, "/home/user/notes.txt", ""},
             {Input::Keys, "Tab", ""},
             {Input::Text, "/mnt/backup/notes.txt", ""},
             {Input::Keys, "Tab End shift+Home", ""},
             {Input::Text, "1500", "fields-typed"}},
            "Copy /home/user/notes.txt\r\n\r\n/mnt/backup/notes.txt\r\n1500\r\n\r\n\r\n\r\n"
            "Normal\r\n"},
        // "End Process" chosen by its first letter keeps only the program's name of a path whose
        // folder exists, and drops what only a Run item has.
        KeyboardCase{"EndProcessByLetterKeepsTheProgramName",
                     "/usr/bin/sleep\r\n/var/tmp\r\n600\r\n0\r\n\r\n\r\nX\r\nNormal\r\n",
                     {{Input::Keys, shiftTabs(8), ""}, {Input::Keys, "e", "command-chosen"}},
                     "End Process sleep\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"}),
    [](const auto& param) { return param.param.name; });

// ---- files dragged from another program -----------------------------------------------------

class EditorE2eDrop : public EditorOnX {
  protected:
    // Drags the files from another program onto the list of the editor, with the mouse.
    void dragOntoTheList(const std::vector<std::string>& paths) {
        ChildProcess source(std::string(TASKLANE_TEST_HELPERS) + "/tl_dragsource", paths,
                            environment());
        ASSERT_EQ(source.readLine(10s), "shown");
        const std::string sourceWindow = waitForWindow(source.pid(), "^tl_dragsource$");
        ASSERT_FALSE(sourceWindow.empty()) << "no drag source window";
        const auto from = geometryOf(sourceWindow);
        const auto to = geometryOf(editorWindow_);
        ASSERT_TRUE(from && to);
        screenshot("drag-source-shown");

        // Pressed in the middle of the source, then moved in steps onto the list in the lower part
        // of the editor.
        const int startX = from->centreX(), startY = from->top + from->height / 2;
        const int endX = to->centreX(), endY = to->top + to->height * 2 / 3;
        std::vector<std::string> gesture{"mousemove",
                                         std::to_string(startX),
                                         std::to_string(startY),
                                         "sleep",
                                         "0.2",
                                         "mousedown",
                                         "1"};
        constexpr int Steps = 20;
        for (int step = 1; step <= Steps; ++step) {
            gesture.insert(gesture.end(),
                           {"sleep", "0.03", "mousemove",
                            std::to_string(startX + (endX - startX) * step / Steps),
                            std::to_string(startY + (endY - startY) * step / Steps)});
        }
        ASSERT_TRUE(xdotool(gesture));
        // The button goes up once the editor has answered that it takes the files; small moves on
        // the spot make the source ask again while the answer is late.
        std::string answer;
        const auto deadline = Clock::now() + 10s;
        for (int wiggle = 0; answer != "over: copy" && Clock::now() < deadline; ++wiggle) {
            if (auto line = source.readLine(300ms)) {
                answer = *line;
            } else {
                xdotool({"mousemove", std::to_string(endX + wiggle % 2), std::to_string(endY)});
            }
        }
        screenshot("dragged-over-list");
        const bool released = xdotool({"mouseup", "1"}).has_value();
        ASSERT_EQ(answer, "over: copy") << "the editor did not take the drag";
        ASSERT_TRUE(released);
        EXPECT_EQ(source.readLine(10s), "drop: copy");
        screenshot("dropped");
    }
};

TEST_F(EditorE2eDrop, FilesDraggedOntoTheListBecomeTickedRunItemsAtTheEnd) {
    const std::string script = temp_ / "drop.tln";
    writeFile(script, "Tasklane 3.0\r\n/usr/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    std::filesystem::create_directories(temp_ / "drop files");
    std::filesystem::create_directories(temp_ / "nested/deeper");
    const std::string first = temp_ / "drop files/Bericht M\xC3\xA4rz 1.txt";
    const std::string second = temp_ / "nested/deeper/tool.sh";
    writeFile(first, "report\n");
    writeFile(second, "#!/bin/sh\n");
    ASSERT_NO_FATAL_FAILURE(startEditor(script));

    // "/tmp" lies directly in the root folder, whose name keeps its "/".
    ASSERT_NO_FATAL_FAILURE(dragOntoTheList({first, second, "/tmp"}));

    ASSERT_NO_FATAL_FAILURE(saveAndClose(script));
    EXPECT_EQ(readFile(script), "Tasklane 3.0\r\n"
                                "/usr/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n" +
                                    temp_.path() + "/drop files/Bericht M\xC3\xA4rz 1.txt\r\n" +
                                    temp_.path() +
                                    "/drop files\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n" +
                                    temp_.path() + "/nested/deeper/tool.sh\r\n" + temp_.path() +
                                    "/nested/deeper\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                                    "/tmp\r\n/\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n")
        << editorOutput();
}

// A name that is not UTF-8 is taken with its bytes on disk; a name with a line end is not added,
// and the status bar says why. The saved script holds exactly the rows the list shows.
TEST_F(EditorE2eDrop, NamesKeepTheirBytesAndNamesWithLineEndsAreRefused) {
    const std::string script = temp_ / "bytes.tln";
    writeFile(script, "Tasklane 3.0\r\n/usr/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    const std::string latin1 = temp_ / "bad\xFF.bin";
    const std::string lineEnd = temp_ / "nl\nname.sh";
    const std::string smuggled = temp_ / "report\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\nMakeDir %X%";
    for (const std::string& name : {latin1, lineEnd}) {
        writeFile(name, "#!/bin/sh\n");
    }
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    ASSERT_NO_FATAL_FAILURE(dragOntoTheList({lineEnd, latin1, smuggled}));
    ASSERT_NO_FATAL_FAILURE(saveAndClose(script));
    EXPECT_EQ(readFile(script),
              "Tasklane 3.0\r\n/usr/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n" + latin1 +
                  "\r\n" + temp_.path() + "\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n")
        << editorOutput();
}

// ---- the document's life: questions, the save dialog, recent files, settings -----------------

// One Run item of /usr/bin/true as the editor saves it.
const std::string TrueItem = "/usr/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";

// The window's place and columns as a first start leaves them on the 1024x768 screen: the
// window's default size, centred, the columns at their default widths.
const std::vector<std::string> FirstPlace{
    "Left=192",    "Top=159",     "Width=640",   "Height=450", "Column0=103",
    "Column1=165", "Column2=100", "Column3=100", "Column4=46", "Column5=32",
    "Column6=32",  "Column7=39",  "Column8=34"};

class EditorE2eLife : public EditorOnX {};

TEST_F(EditorE2eLife, ClosingAnsweredYesSavesThroughTheDialogAndTheNextStartListsTheScript) {
    ASSERT_FALSE(std::filesystem::exists(settingsFile()));
    std::filesystem::create_directories(temp_ / "my jobs");
    const std::string script = temp_ / "my jobs/nightly.tln";

    // A first start: the splash, frameless, over the place the window takes, then an empty,
    // untitled batch.
    ASSERT_NO_FATAL_FAILURE(launch({}));
    const std::string splash = waitForWindow(editor_->pid(), SplashTitle);
    ASSERT_FALSE(splash.empty()) << "no splash on a first start";
    EXPECT_EQ(titleOf(splash), "Tasklane, loading ...");
    screenshotAs("splash-x11.png", 100ms);
    EXPECT_TRUE(isViewable(splash)) << "the splash went before its screenshot was taken";
    std::optional<std::array<int, 4>> frame;
    EXPECT_TRUE(waitUntil([&] { return (frame = frameExtentsOf(splash)).has_value(); }));
    EXPECT_EQ(frame, (std::array<int, 4>{0, 0, 0, 0})) << "the splash has a frame";
    const auto splashPlace = geometryOf(splash);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(MainTitle));
    EXPECT_EQ(titleOf(editorWindow_), "Tasklane");
    const auto mainPlace = geometryOf(editorWindow_);
    ASSERT_TRUE(splashPlace && mainPlace);
    EXPECT_NEAR(splashPlace->centreX(), mainPlace->centreX(), 20);
    EXPECT_NEAR(splashPlace->centreY(), mainPlace->centreY(), 30);
    screenshot("first-start");

    // Ctrl+A adds "New Item" and puts the keyboard in its Filename field, text selected. The
    // saved script holding this one item shows the batch was empty before.
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+a"));
    ASSERT_TRUE(xdotool({"type", "--", "/usr/bin/true"}));
    screenshot("item-typed");

    // Closing asks; Enter answers with the Yes button, which has the keyboard. The batch has no
    // name yet, so the save dialog asks for one; ".tln" is added to a name without it.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(answerQuestion("Return", "close-question"));
    const std::string dialog = waitForWindow(editor_->pid(), "^Save As$");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    ASSERT_TRUE(activate(dialog));
    screenshot("save-dialog");
    ASSERT_TRUE(xdotool({"type", "--", temp_.path() + "/my jobs/nightly"}));
    screenshot("save-dialog-typed");
    ASSERT_TRUE(pressKeys("Return"));
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    EXPECT_EQ(entriesOf(temp_ / "my jobs"), std::vector<std::string>{"nightly.tln"});
    EXPECT_EQ(readFile(script), "Tasklane 3.0\r\n" + TrueItem) << editorOutput();

    const std::string settings = readFile(settingsFile());
    EXPECT_THAT(sectionOf(settings, "Options"), IsSupersetOf({"ShowSplash=1", "FirstRun=0"}))
        << settings;
    EXPECT_THAT(sectionOf(settings, "Form"), IsSupersetOf(FirstPlace)) << settings;
    EXPECT_THAT(sectionOf(settings, "Recent Files"), ElementsAre("0=" + script)) << settings;

    // The next start, still untitled: the saved script is the first of the recent files, and
    // choosing it with the keyboard opens it.
    ASSERT_NO_FATAL_FAILURE(launch({}));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(MainTitle));
    EXPECT_EQ(titleOf(editorWindow_), "Tasklane");
    const auto fileMenu = openMenuBar("", 1);
    ASSERT_TRUE(fileMenu) << "the File menu did not open";
    const auto window = geometryOf(editorWindow_);
    ASSERT_TRUE(window);
    EXPECT_GE(fileMenu->front().left, window->left);
    EXPECT_LT(fileMenu->front().left, window->left + 40) << "not the first menu of the bar";
    screenshotAs("editor-menu-file.png");
    // "Recent files" is the last entry but one: up from "New" around the end.
    ASSERT_TRUE(pressKeys("Up Up Right"));
    const auto recent = waitForMenus(editor_->pid(), 2);
    ASSERT_TRUE(recent) << "the Recent files menu did not open";
    EXPECT_GE(recent->back().left, recent->front().right() - 10) << "not beside the File menu";
    screenshot("recent-files");
    ASSERT_TRUE(pressKeys("Return"));
    EXPECT_TRUE(waitUntil([&] { return titleOf(editorWindow_) == "Tasklane - " + script; }))
        << titleOf(editorWindow_);
    EXPECT_TRUE(waitForMenus(editor_->pid(), 0));
    screenshot("recent-file-opened");

    // Nothing changed: the window closes without a question.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    EXPECT_EQ(readFile(script), "Tasklane 3.0\r\n" + TrueItem);
    const std::string again = readFile(settingsFile());
    EXPECT_THAT(sectionOf(again, "Options"), Contains("FirstRun=0")) << again;
    EXPECT_THAT(sectionOf(again, "Form"), IsSupersetOf(FirstPlace)) << again;
    EXPECT_THAT(sectionOf(again, "Recent Files"), ElementsAre("0=" + script)) << again;
}

TEST_F(EditorE2eLife, CancelKeepsTheWindowAndNoClosesWithoutSaving) {
    const std::string script = temp_ / "keep.tln";
    writeFile(script, "Tasklane 3.0\r\n" + TrueItem);
    const FileState before = fileState(script);
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+a"));
    ASSERT_TRUE(xdotool({"type", "--", "/usr/bin/false"}));
    screenshot("item-added");

    // Escape and Alt+C both answer Cancel: the window stays and the program runs on.
    for (const std::string keys : {"Escape", "alt+c"}) {
        ASSERT_NO_FATAL_FAILURE(closeWindow());
        ASSERT_NO_FATAL_FAILURE(answerQuestion(keys, "question-" + keys));
        ASSERT_NO_FATAL_FAILURE(expectStillServing("Cancel (" + keys + ")"));
        EXPECT_TRUE(editor_->running()) << "the program ended after Cancel (" << keys << ")";
        ASSERT_TRUE(isViewable(editorWindow_)) << "the window went after Cancel (" << keys << ")";
        EXPECT_EQ(titleOf(editorWindow_), "Tasklane - " + script);
        screenshot("cancelled-" + keys);
    }

    // Alt+N answers No: the program ends and leaves the script as it was.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(answerQuestion("alt+n", "question-no"));
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    const FileState after = fileState(script);
    EXPECT_FALSE(after != before) << "the script was written";
    EXPECT_EQ(after.bytes, "Tasklane 3.0\r\n" + TrueItem);
    // The settings are saved all the same.
    const std::string settings = readFile(settingsFile());
    EXPECT_THAT(sectionOf(settings, "Recent Files"), ElementsAre("0=" + script)) << settings;
}

// A relative path given to -edit: the caption and the recent files hold the full path, so the
// script has one entry however it was named.
TEST_F(EditorE2eLife, EditWithARelativePathShowsAndRemembersTheFullPath) {
    std::filesystem::create_directories(temp_ / "work");
    const std::string script = temp_ / "work/a.tln";
    writeFile(script, "Tasklane 3.0\r\n" + TrueItem);
    {
        const CurrentFolder here(temp_.path());
        ASSERT_NO_FATAL_FAILURE(launch({"-edit", "work/./a.tln"}));
    }
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow("^Tasklane - "));
    EXPECT_EQ(titleOf(editorWindow_), "Tasklane - " + script);
    screenshot("relative-path");
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    const std::string settings = readFile(settingsFile());
    EXPECT_THAT(sectionOf(settings, "Recent Files"), ElementsAre("0=" + script)) << settings;
}

// Ctrl+O while a run waits in a delay opens nothing: the run goes on with the script it was
// started on, and the rows of another script (here a DelTree) never run. After the run Ctrl+O
// opens the dialog again.
TEST_F(EditorE2eLife, OpenDuringARunLeavesTheRunningScriptAlone) {
    const std::string running = temp_ / "A.tln";
    const std::string other = temp_ / "B.tln";
    const std::string item = "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
    writeFile(running, "Tasklane 3.0\r\nMakeDir " + (temp_ / "A1") + item + "MakeDir " +
                           (temp_ / "A2") + "\r\n\r\n\r\n3000\r\n\r\n\r\n\r\nNormal\r\n");
    writeFile(other, "Tasklane 3.0\r\nMakeDir " + (temp_ / "B1") + item + "DelTree " +
                         (temp_ / "data") + item + "MakeDir " + (temp_ / "B3") + item);
    std::filesystem::create_directories(temp_ / "data");
    writeFile(temp_ / "data/keep.txt", "keep");
    ASSERT_NO_FATAL_FAILURE(startEditor(running));
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+e"));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_ / "A1"); }));
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+o"));
    screenshot("ctrl-o-during-the-run");
    // The key is handled while the run waits in its delay: by the end of the run, or once a
    // dialog it opened shows.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto dialogs = visibleWindows(editor_->pid(), "^Open$");
            return std::filesystem::exists(temp_ / "A2") || (dialogs && !dialogs->empty());
        },
        15s));
    EXPECT_TRUE(noWindow(editor_->pid(), "^Open$")) << "the open dialog came during the run";
    // A dialog that did come gets the other script's name, as the user in the report typed it.
    if (const auto dialogs = visibleWindows(editor_->pid(), "^Open$");
        dialogs && !dialogs->empty()) {
        ASSERT_TRUE(activate(dialogs->front()));
        ASSERT_TRUE(xdotool({"type", "--", other}));
        ASSERT_TRUE(pressKeys("Return"));
    }
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_ / "A2"); }, 15s))
        << "the run did not make its own second folder";

    // Ctrl+O opens its dialog only once the run has returned: whatever the run would have done
    // after its own rows has been done by then.
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+o"));
    const std::string dialog = waitForWindow(editor_->pid(), "^Open$");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+O opened no dialog after the run";
    screenshot("ctrl-o-after-the-run");
    EXPECT_TRUE(std::filesystem::exists(temp_ / "data/keep.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "B1"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "B3"));
    EXPECT_EQ(titleOf(editorWindow_), "Tasklane - " + running);
    ASSERT_TRUE(activate(dialog));
    ASSERT_TRUE(pressKeys("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !isViewable(dialog); }));
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

// ---- menus, the context menu, the About window ----------------------------------------------

std::string describe(const std::optional<Geometry>& g);

TEST_F(EditorE2eLife, MenusContextMenuAndAboutWindow) {
    // One item to tell from thirty like each other: the list is full of rows, and a right click
    // in its lower part lands on one of the like ones, not on the first, which the editor
    // selects when it loads the script.
    const std::string script = temp_ / "menus.tln";
    std::string items;
    for (int i = 0; i < 30; ++i) {
        items += TrueItem;
    }
    writeFile(script,
              "Tasklane 3.0\r\n/usr/bin/env\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n" + items);
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    const auto window = geometryOf(editorWindow_);
    ASSERT_TRUE(window);

    // The menus of the bar, one after the other with Right, each below its title.
    const auto file = openMenuBar("", 1);
    ASSERT_TRUE(file) << "the File menu did not open";
    ASSERT_TRUE(pressKeys("Right"));
    const auto edit = waitForMenus(editor_->pid(), 1, [&](const std::vector<Geometry>& menus) {
        return menus.front().left > file->front().left;
    });
    ASSERT_TRUE(edit) << "the Edit menu did not open";
    EXPECT_EQ(edit->front().top, file->front().top);
    screenshotAs("editor-menu-edit.png");
    // Settings, and Right once more opens its first entry, "Show".
    ASSERT_TRUE(pressKeys("Right"));
    const auto settings = waitForMenus(editor_->pid(), 1, [&](const std::vector<Geometry>& menus) {
        return menus.front().left > edit->front().left;
    });
    ASSERT_TRUE(settings) << "the Settings menu did not open";
    ASSERT_TRUE(pressKeys("Right"));
    const auto show = waitForMenus(editor_->pid(), 2);
    ASSERT_TRUE(show) << "the Show menu did not open";
    EXPECT_EQ(show->front().left, settings->front().left);
    EXPECT_GE(show->back().left, show->front().right() - 10) << "not beside the Settings menu";
    screenshotAs("editor-menu-settings.png");
    // Its first entry turns the splash off; the menus close.
    ASSERT_TRUE(pressKeys("Return"));
    ASSERT_TRUE(waitForMenus(editor_->pid(), 0));

    // A right click on a row selects it and opens the context menu where the pointer is; its
    // first entry, Cut, takes that row out.
    const int x = window->left + 100;
    const int y = window->top + window->height * 3 / 4;
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"}));
    const auto context = waitForMenus(editor_->pid(), 1);
    ASSERT_TRUE(context) << "no context menu";
    EXPECT_NEAR(context->front().left, x, 2);
    EXPECT_NEAR(context->front().top, y, 2);
    screenshotAs("editor-contextmenu.png");
    ASSERT_TRUE(xdotool({"mousemove", "2", "2"}));
    ASSERT_TRUE(pressKeys("Down Return"));
    ASSERT_TRUE(waitForMenus(editor_->pid(), 0));
    ASSERT_NO_FATAL_FAILURE(save(script));
    std::string rest;
    for (int i = 0; i < 29; ++i) {
        rest += TrueItem;
    }
    EXPECT_EQ(readFile(script),
              "Tasklane 3.0\r\n/usr/bin/env\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n" + rest);

    // Left from File goes round to Help, the last menu; About is its last entry. The window
    // comes centred over the editor and goes with Escape, and again with Alt+F4, which leaves
    // the editor open.
    std::optional<Geometry> firstPlace;
    for (const std::string closeKey : {"Escape", "alt+F4"}) {
        const auto help = openMenuBar("Left", 1);
        ASSERT_TRUE(help) << "the Help menu did not open";
        EXPECT_GT(help->front().left, settings->front().left);
        ASSERT_TRUE(pressKeys("Up Return"));
        const std::string about = waitForWindow(editor_->pid(), MainTitle, editorWindow_);
        ASSERT_FALSE(about.empty()) << "no About window";
        EXPECT_EQ(titleOf(about), "Tasklane");
        const auto place = geometryOf(about);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->width, 495);
        EXPECT_EQ(place->height, 451);
        EXPECT_NEAR(place->centreX(), window->centreX(), 20);
        EXPECT_NEAR(place->centreY(), window->centreY(), 30);
        // Every showing stands where the first did.
        if (!firstPlace) {
            firstPlace = place;
        } else {
            EXPECT_EQ(describe(place), describe(firstPlace)) << "About moved at its second showing";
        }
        if (closeKey == "Escape") {
            screenshotAs("about-x11.png");
        }
        ASSERT_TRUE(activate(about));
        ASSERT_TRUE(pressKeys(closeKey));
        EXPECT_TRUE(waitUntil([&] { return !isViewable(about); }))
            << "the About window stayed after " << closeKey;
        ASSERT_NO_FATAL_FAILURE(expectStillServing(closeKey + " on About"));
        EXPECT_TRUE(editor_->running());
        ASSERT_TRUE(isViewable(editorWindow_)) << closeKey << " on About closed the editor";
        screenshot("about-closed-" + closeKey);
    }

    // Saved, so no question; the settings keep the splash off, and the next start has none.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    const std::string stored = readFile(settingsFile());
    EXPECT_THAT(sectionOf(stored, "Options"), IsSupersetOf({"ShowSplash=0", "FirstRun=0"}))
        << stored;
    ASSERT_NO_FATAL_FAILURE(launch({"-edit", script}));
    editorWindow_ = waitForWindow(editor_->pid(), "^Tasklane - ");
    ASSERT_FALSE(editorWindow_.empty()) << "no editor window";
    EXPECT_TRUE(noWindow(editor_->pid(), SplashTitle)) << "a splash though it was turned off";
    screenshot("started-without-splash");
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

// ---- where the window stands, and how it looks --------------------------------------------

// Where the window stands with the window manager's frame: the place and size the settings
// store; nullopt while it cannot be told.
std::optional<Geometry> frameOf(const std::string& window) {
    const auto inside = geometryOf(window);
    const auto frame = frameExtentsOf(window);
    if (!inside || !frame) {
        return std::nullopt;
    }
    const auto [left, right, top, bottom] = *frame;
    return Geometry{inside->left - left, inside->top - top, inside->width + left + right,
                    inside->height + top + bottom};
}

std::string describe(const std::optional<Geometry>& g) {
    return g ? std::to_string(g->left) + "," + std::to_string(g->top) + " " +
                   std::to_string(g->width) + "x" + std::to_string(g->height)
             : std::string("unknown");
}

struct PlaceCase {
    std::string name;
    std::string form;    // the stored [Form] keys; empty for a first start
    Geometry frame;      // where the framed window stands on the 1024x768 screen
    std::string column0; // the first column's width as the settings keep it
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorE2ePlace : public EditorOnX, public ::testing::WithParamInterface<PlaceCase> {};

// The stored Left, Top, Width and Height are the framed window's, title bar and borders
// included, and a window that fits the screen stands wholly on it.
TEST_P(EditorE2ePlace, TheFramedWindowStandsWhereTheSettingsSayAndOnTheScreen) {
    const PlaceCase& c = GetParam();
    if (!c.form.empty()) {
        writeFile(settingsFile(), "[Options]\r\nFirstRun=0\r\nShowSplash=0\r\n[Form]\r\n" + c.form);
    }
    ASSERT_NO_FATAL_FAILURE(launch({}));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(MainTitle));
    // The window manager frames the window once it is shown; the editor places it again then.
    std::optional<Geometry> frame;
    const bool placed = waitUntil([&] {
        frame = frameOf(editorWindow_);
        return frame && frame->left == c.frame.left && frame->top == c.frame.top &&
               frame->width == c.frame.width && frame->height == c.frame.height;
    });
    screenshotAs("framed-place-" + c.name + ".png");
    EXPECT_TRUE(placed) << "framed window at " << describe(frame) << ", not at "
                        << describe(c.frame);
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->left, 0);
    EXPECT_GE(frame->top, 0);
    EXPECT_LE(frame->right(), 1024);
    EXPECT_LE(frame->top + frame->height, 768);

    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
    const std::string settings = readFile(settingsFile());
    EXPECT_THAT(
        sectionOf(settings, "Form"),
        IsSupersetOf({"Left=" + std::to_string(c.frame.left), "Top=" + std::to_string(c.frame.top),
                      "Width=" + std::to_string(c.frame.width),
                      "Height=" + std::to_string(c.frame.height), c.column0}))
        << settings;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EditorE2ePlace,
    ::testing::Values(
        // Centred on the screen by its outer size.
        PlaceCase{"FirstStartCentred", "", {192, 159, 640, 450}, "Column0=103"},
        // Hanging over the bottom right corner: pulled back so that its frame ends there.
        PlaceCase{"PulledBackFromTheCorner",
                  "Left=1000\r\nTop=700\r\nWidth=640\r\nHeight=450\r\n",
                  {384, 318, 640, 450},
                  "Column0=103"},
        // Above and left of the screen: 10 pixels in.
        PlaceCase{"PulledInFromAboveLeft",
                  "Left=-20\r\nTop=-30\r\nWidth=700\r\nHeight=500\r\n",
                  {10, 10, 700, 500},
                  "Column0=103"},
        // A place that fits stays as stored, and so does a stored column width.
        PlaceCase{"StoredPlaceKept",
                  "Left=100\r\nTop=50\r\nWidth=760\r\nHeight=560\r\nColumn0=60\r\n",
                  {100, 50, 760, 560},
                  "Column0=60"}),
    [](const auto& param) { return param.param.name; });

// The window as a user sees it: the toolbar's captions, the Command column and switched-off
// rows. The screenshot is for people to look at; the checks are the offscreen tests'.
TEST_F(EditorE2eLife, BatchOfEveryCommandWithSwitchedOffRows) {
    writeFile(settingsFile(), "[Options]\r\nFirstRun=0\r\nShowSplash=0\r\n[Form]\r\n"
                              "Left=40\r\nTop=30\r\nWidth=760\r\nHeight=520\r\n");
    const std::string script = temp_ / "every.tln";
    writeFile(script, "Tasklane 3.0\r\n"
                      "/usr/bin/make\r\n/srv/build\r\n-j2\r\n0\r\n\r\n\r\nX\r\nNormal\r\n"
                      ";Copy /srv/a.txt\r\n\r\n/mnt/a.txt\r\n500\r\n\r\n\r\n\r\nNormal\r\n"
                      "Rename /srv/b.txt\r\n\r\n/srv/c.txt\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      ";MakeDir /srv/new\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      "Delete /srv/*.tmp\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      ";DelTree /srv/old\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      "End Process sleep\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      ";Kill Process sleep\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                      "Text to Clipboard done\r\n\r\n\r\n99999999\r\n\r\n\r\n\r\nNormal\r\n");
    ASSERT_NO_FATAL_FAILURE(launch({"-edit", script}));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow("^Tasklane - "));
    ASSERT_TRUE(waitUntil([&] {
        const auto frame = frameOf(editorWindow_);
        return frame && frame->left == 40 && frame->top == 30;
    })) << describe(frameOf(editorWindow_));
    // The last row, chosen with Ctrl+End, shows its eight-digit delay in the field.
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+End"));
    screenshotAs("editor-under-window-manager.png", 500ms);
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

} // namespace

namespace {

// Today as the settings file counts days: whole days since 30 December 1899, local time.
long long todayDayNumber() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const auto day =
        std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                    std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                    std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    const auto epoch = std::chrono::year_month_day{std::chrono::year{1899}, std::chrono::December,
                                                   std::chrono::day{30}};
    return (std::chrono::sys_days{day} - std::chrono::sys_days{epoch}).count();
}

} // namespace

// 150 days after the first start the reminder is due: no splash at this start, and the
// reminder two seconds after the main window; closing it is counted and stored at once.
TEST_F(EditorE2eLife, ADueReminderComesInsteadOfTheSplash) {
    writeFile(settingsFile(), "[Options]\r\nFirstRun=0\r\nShowSplash=1\r\nInstallDate=" +
                                  std::to_string(todayDayNumber() - 150) +
                                  "\r\nDonationShownCount=0\r\n");
    const std::string script = temp_ / "a.tln";
    writeFile(script, "Tasklane 3.0\r\nMakeDir /tmp/x\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    ASSERT_NO_FATAL_FAILURE(launch({"-edit", script}));
    const auto started = std::chrono::steady_clock::now();
    bool splashSeen = false;
    std::string main;
    waitUntil([&] {
        splashSeen = splashSeen || !noWindow(editor_->pid(), SplashTitle);
        const auto found = visibleWindows(editor_->pid(), "^Tasklane - ");
        if (found && !found->empty()) {
            main = found->front();
        }
        return !main.empty();
    });
    ASSERT_FALSE(main.empty()) << editorOutput();
    EXPECT_FALSE(splashSeen);
    editorWindow_ = main;
    const std::string reminder = waitForWindow(editor_->pid(), MainTitle);
    ASSERT_FALSE(reminder.empty()) << "no reminder";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    screenshotAs("donate-x11.png");
    ASSERT_TRUE(activate(reminder));
    ASSERT_TRUE(xdotool({"key", "alt+F4"}));
    EXPECT_TRUE(waitUntil([&] {
        const auto options = sectionOf(readFile(settingsFile()), "Options");
        return std::find(options.begin(), options.end(), "DonationShownCount=1") != options.end();
    })) << readFile(settingsFile());
    const auto options = sectionOf(readFile(settingsFile()), "Options");
    EXPECT_NE(std::find(options.begin(), options.end(), "DonationDoNotBother=0"), options.end());
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

// ---- closing a window while the batch runs ----------------------------------------------------

namespace {

std::size_t regularFilesIn(const std::string& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

struct CloseDuringRunCase {
    std::string name;
    bool editorWindow; // Alt+F4 on the editor's window; otherwise on the progress window
};

void PrintTo(const CloseDuringRunCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorE2eRun : public EditorOnX, public ::testing::WithParamInterface<CloseDuringRunCase> {};

// Ctrl+E runs a long masked copy and then a MakeDir. Closing a window through the window
// manager during the copy stops it inside the copy: the MakeDir never runs and every file in the
// target is whole. Closing the editor ends the program at once; closing the progress window
// leaves the editor open and working.
TEST_P(EditorE2eRun, ClosingAWindowDuringACopyStopsItAndRunsNothingAfter) {
    constexpr int Files = 10000;
    std::filesystem::create_directories(temp_ / "src");
    for (int i = 0; i < Files; ++i) {
        writeFile(temp_ / ("src/f" + std::to_string(i)),
                  std::to_string(i) + std::string(16 * 1024, static_cast<char>('a' + i % 26)));
    }
    const std::string script = temp_ / "run.tln";
    writeFile(script, "Tasklane 3.0\r\nCopy " + temp_ / "src/*" + "\r\n\r\n" + temp_ / "dst/" +
                          "\r\n0\r\n\r\n\r\n\r\nNormal\r\nMakeDir " + temp_ / "next" +
                          "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+e"));
    const std::string progress = waitForWindow(editor_->pid(), "^Tasklane$");
    ASSERT_FALSE(progress.empty()) << "no progress window";
    ASSERT_TRUE(waitUntil([&] { return regularFilesIn(temp_ / "dst") >= 100; }, 30s))
        << "the copy did not start";
    screenshot("copying");
    ASSERT_LT(regularFilesIn(temp_ / "dst"), static_cast<std::size_t>(Files))
        << "the copy ended before the test could act";

    if (GetParam().editorWindow) {
        ASSERT_NO_FATAL_FAILURE(closeWindow());
        const auto closed = Clock::now();
        ASSERT_NO_FATAL_FAILURE(expectEnds());
        EXPECT_LT(Clock::now() - closed, 5s) << "the program ended late";
    } else {
        ASSERT_TRUE(activate(progress));
        ASSERT_TRUE(pressKeys("alt+F4"));
        EXPECT_TRUE(waitUntil([&] { return !isViewable(progress); }))
            << "the progress window stayed";
        // The copy has ended once the target stops growing.
        std::size_t before = 0, now = regularFilesIn(temp_ / "dst");
        EXPECT_TRUE(waitUntil(
            [&] {
                before = std::exchange(now, regularFilesIn(temp_ / "dst"));
                return before == now;
            },
            30s));
        ASSERT_NO_FATAL_FAILURE(expectStillServing("closing the progress window"));
        screenshot("stopped");
        ASSERT_TRUE(editor_->running()) << editorOutput();
        EXPECT_TRUE(isViewable(editorWindow_)) << "the editor went with the progress window";
        ASSERT_NO_FATAL_FAILURE(closeWindow());
        ASSERT_NO_FATAL_FAILURE(expectEnds());
    }

    EXPECT_FALSE(std::filesystem::exists(temp_ / "next")) << "the item after the copy ran";
    std::size_t copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp_ / "dst")) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(entry.is_regular_file()) << name;
        EXPECT_EQ(readFile(entry.path().string()), readFile(temp_ / ("src/" + name))) << name;
        ++copied;
    }
    EXPECT_LT(copied, static_cast<std::size_t>(Files)) << "the copy ran to its end";
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorE2eRun,
                         ::testing::Values(CloseDuringRunCase{"EditorWindow", true},
                                           CloseDuringRunCase{"ProgressWindow", false}),
                         [](const auto& param) { return param.param.name; });

// A long delay keeps the progress window, which stays on top, on the screen; Help > About opened
// meanwhile is modal, and stands above it so that its launch counter can be read.
TEST_F(EditorE2eLife, AboutStandsAboveARunsProgressWindow) {
    writeFile(settingsFile(), "[Options]\r\nFirstRun=0\r\nShowSplash=0\r\n");
    const std::string script = temp_ / "wait.tln";
    writeFile(script, "Tasklane 3.0\r\n/usr/bin/true\r\n\r\n\r\n60000\r\n\r\n\r\n\r\nNormal\r\n");
    ASSERT_NO_FATAL_FAILURE(startEditor(script));
    ASSERT_TRUE(activate(editorWindow_));
    ASSERT_TRUE(pressKeys("ctrl+e"));
    const std::string progress = waitForWindow(editor_->pid(), MainTitle);
    ASSERT_FALSE(progress.empty()) << "no progress window";

    ASSERT_TRUE(openMenuBar("Left", 1)) << "the Help menu did not open";
    ASSERT_TRUE(pressKeys("Up Return"));
    std::string about;
    ASSERT_TRUE(waitUntil([&] {
        for (const std::string& found :
             visibleWindows(editor_->pid(), MainTitle).value_or(std::vector<std::string>{})) {
            if (found != progress && found != editorWindow_) {
                about = found;
            }
        }
        return !about.empty();
    })) << "no About window";
    EXPECT_TRUE(waitUntil([&] { return stackedAbove(about, progress); }))
        << "the progress window covers About";
    screenshot("about-over-progress");

    ASSERT_TRUE(activate(about));
    ASSERT_TRUE(pressKeys("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(about); }));
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

// ---- a script that cannot be loaded --------------------------------------------------------

struct UnloadableCase {
    std::string name;
    void (*make)(const std::string& path);
};

void PrintTo(const UnloadableCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorE2eUnloadable : public EditorOnX,
                            public ::testing::WithParamInterface<UnloadableCase> {};

// `-edit` of a script that cannot be loaded: the main window is on the desktop first, and the
// error box stands over it, not alone.
TEST_P(EditorE2eUnloadable, TheErrorBoxShowsOverTheMainWindow) {
    const UnloadableCase& c = GetParam();
    writeFile(settingsFile(), "[Options]\r\nFirstRun=0\r\nShowSplash=0\r\n");
    const std::string script = temp_ / "broken.tln";
    c.make(script);
    ASSERT_NO_FATAL_FAILURE(launch({"-edit", script}));

    // Two windows: the main window and the box, a dialog.
    std::string box, main, seen;
    ASSERT_TRUE(waitUntil([&] {
        box.clear();
        main.clear();
        seen.clear();
        for (const std::string& found :
             visibleWindows(editor_->pid(), "^Tasklane").value_or(std::vector<std::string>{})) {
            const auto type = runTool("xprop", {"-id", found, "_NET_WM_WINDOW_TYPE"});
            const bool dialog =
                type && type->find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
            (dialog ? box : main) = found;
            seen += titleOf(found) + (dialog ? " (dialog); " : "; ");
        }
        return !box.empty() && !main.empty();
    })) << "not both the main window and the error box: "
        << seen;
    screenshot("error-box");
    EXPECT_TRUE(isViewable(main)) << "the main window is not on the desktop";
    EXPECT_TRUE(waitUntil([&] { return stackedAbove(box, main); }))
        << "the error box is under the main window";
    // Transient for the main window, or for every window of the program (the root window or
    // the program's group leader).
    const auto leader = runTool("xprop", {"-id", main, "WM_CLIENT_LEADER"});
    const char* leaderAt = leader ? std::strstr(leader->c_str(), "0x") : nullptr;
    const std::string group = leaderAt == nullptr
                                  ? std::string("none")
                                  : std::to_string(std::strtoul(leaderAt, nullptr, 16));
    EXPECT_THAT(transientFor(box), ::testing::AnyOf(main, rootWindow(), group));

    ASSERT_TRUE(activate(box));
    ASSERT_TRUE(pressKeys("Return"));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(box); })) << "the box stayed";
    EXPECT_TRUE(isViewable(main)) << "the main window went with the box";
    editorWindow_ = main;
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectEnds());
}

// A file that is not a script fails its load; a folder or a missing file is "not found", after
// which the editor starts empty. An unreadable script takes the load's path, but the super-user,
// as whom CI runs, reads a file of any mode.
INSTANTIATE_TEST_SUITE_P(
    Scripts, EditorE2eUnloadable,
    ::testing::Values(
        UnloadableCase{"NotAScript", [](const std::string& path) { writeFile(path, "garbage\n"); }},
        UnloadableCase{"Folder",
                       [](const std::string& path) { std::filesystem::create_directory(path); }},
        UnloadableCase{"Missing", [](const std::string&) {}}),
    [](const auto& param) { return param.param.name; });

} // namespace
