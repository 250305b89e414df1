// The editor on a real X server with a window manager, driven the way a user drives it: keys
// pressed in its window, files dragged onto it from another program, the script saved with
// Ctrl+S and the window closed through the window manager. The saved file is compared byte for
// byte, and every step leaves a screenshot in TASKLANE_SCREENSHOT_DIR.
#include "process/childprocess.h"
#include "process/xserver.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ScreenshotDir = TASKLANE_SCREENSHOT_DIR;

std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return name;
}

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

// Runs a short X tool (xdotool, xwininfo, import) on the test's display; its output when it
// ended with status 0 within the limit.
std::optional<std::string> runTool(const std::string& name, const std::vector<std::string>& args,
                                   std::chrono::milliseconds limit = 10s) {
    ChildProcess tool(findProgram(name), args);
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

struct Geometry {
    int left = 0, top = 0, width = 0, height = 0;
    int centreX() const { return left + width / 2; }
};

int numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// Where the window's inside is on the screen, without the window manager's frame.
std::optional<Geometry> geometryOf(const std::string& window) {
    const auto info = runTool("xwininfo", {"-id", window});
    if (!info) {
        return std::nullopt;
    }
    return Geometry{numberAfter(*info, "Absolute upper-left X:"),
                    numberAfter(*info, "Absolute upper-left Y:"), numberAfter(*info, "Width:"),
                    numberAfter(*info, "Height:")};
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

// A visible top-level window of this process whose title matches the pattern.
std::string waitForWindow(pid_t pid, const std::string& titlePattern) {
    std::string window;
    waitUntil([&] {
        const auto found = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                    std::to_string(pid), "--name", titlePattern});
        if (found && !found->empty()) {
            window = found->substr(0, found->find('\n'));
        }
        return !window.empty();
    });
    return window;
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

    // Starts `tasklane -edit <script>` and waits for its window to be shown, with the script's
    // path in its title.
    void startEditor(const std::string& script) {
        editor_ = std::make_unique<ChildProcess>(
            temp_ / "program/tasklane", std::vector<std::string>{"-edit", script}, environment());
        ASSERT_GT(editor_->pid(), 0);
        editorWindow_ = waitForWindow(editor_->pid(), "^Tasklane - ");
        ASSERT_FALSE(editorWindow_.empty()) << "no editor window\n" << editorOutput();
        EXPECT_EQ(xdotool({"getwindowname", editorWindow_}), "Tasklane - " + script + "\n");
        screenshot("shown");
    }

    // Saves with Ctrl+S, waits for the file to change, closes the window through the window
    // manager and waits for the program to end.
    void saveAndClose(const std::string& script) {
        const FileState before = fileState(script);
        ASSERT_TRUE(activate(editorWindow_));
        ASSERT_TRUE(xdotool({"key", "ctrl+s"}));
        EXPECT_TRUE(waitUntil([&] { return fileState(script) != before; }))
            << "Ctrl+S did not write the script (Save acts only once something was changed)";
        screenshot("saved");
        ASSERT_TRUE(activate(editorWindow_));
        ASSERT_TRUE(xdotool({"key", "alt+F4"}));
        const auto status = editor_->waitExit(10s);
        ASSERT_TRUE(status) << "the editor did not end when its window was closed";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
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
        std::this_thread::sleep_for(200ms);
        const std::string name = ScreenshotDir + "/" + shotPrefix_ + "-" +
                                 std::to_string(++shots_) + "-" + step + ".png";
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
            std::vector<std::string> args{"key"};
            std::size_t start = 0;
            for (auto end = input.value.find(' '); start != std::string::npos;
                 end = input.value.find(' ', start)) {
                args.push_back(input.value.substr(start, end - start));
                start = end == std::string::npos ? end : end + 1;
            }
            ASSERT_TRUE(xdotool(args)) << input.value;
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

class EditorE2eDrop : public EditorOnX {};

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
    ChildProcess source(std::string(TASKLANE_TEST_HELPERS) + "/tl_dragsource",
                        {first, second, "/tmp"}, environment());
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
    std::vector<std::string> gesture{
        "mousemove", std::to_string(startX), std::to_string(startY), "sleep", "0.2", "mousedown",
        "1"};
    constexpr int Steps = 20;
    for (int step = 1; step <= Steps; ++step) {
        gesture.insert(gesture.end(), {"sleep", "0.03", "mousemove",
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

} // namespace
