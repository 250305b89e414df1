// "Text to Clipboard" in a Wayland session: a real headless compositor (sway), started as an
// ordinary user, since it refuses to run as root.
#include "process/scriptrun.h"
#include "process/xserver.h"
#include "run/runner.h"
#include "support/childprocess.h"
#include "support/externaltools.h"
#include "support/launchsupport.h"
#include "support/recordingsinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;
using launchtest::ScopedEnv;

namespace {

// UTF-8 that also looks like an option and like HTML: it goes in as plain text all the same.
const std::string Text = "h\xC3\xA9llo w\xC3\xB6rld -n <b>not html</b>";

// "nobody" when the tests run as root, else the current user.
uid_t ordinaryUserId() {
    if (::geteuid() != 0) {
        return ::geteuid();
    }
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

bool accepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return false;
    }
    std::strcpy(address.sun_path, socketPath.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// A headless sway with a runtime folder of its own, owned by the ordinary user it runs as.
// Its clients, Tasklane and wl-paste included, reach it through WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR.
class WaylandSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // wl-copy leaves a process behind that serves the text; it is adopted here.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const uid_t user = ordinaryUserId();
        ASSERT_EQ(::chown(runtime_.path().c_str(), user, user), 0);
        ASSERT_EQ(::chmod(runtime_.path().c_str(), 0700), 0);
        ChildProcess::Options options;
        options.mergeStderr = true;
        if (::geteuid() == 0) {
            options.uid = user;
        }
        options.env = {{"XDG_RUNTIME_DIR", runtime_.path()}, {"WLR_BACKENDS", "headless"},
                       {"WLR_LIBINPUT_NO_DEVICES", "1"},     {"WLR_RENDERER", "pixman"},
                       {"WAYLAND_DISPLAY", std::nullopt},    {"DISPLAY", std::nullopt}};
        sway_ = std::make_unique<ChildProcess>(
            toolPath("sway"), std::vector<std::string>{"-c", "/dev/null"}, options);
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (socketName_.empty() && std::chrono::steady_clock::now() < end) {
            for (const auto& entry : std::filesystem::directory_iterator(runtime_.path())) {
                const std::string name = entry.path().filename();
                if (name.rfind("wayland-", 0) == 0 && entry.is_socket() && accepts(entry.path())) {
                    socketName_ = name;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(socketName_.empty()) << "sway did not start";
    }

    void TearDown() override {
        if (sway_ && sway_->pid() > 0) {
            ::kill(sway_->pid(), SIGTERM);
            sway_->waitExit(10s);
        }
        // Without the compositor the text's server ends too; it and any clipboard holder were
        // adopted here.
        server_.reset();
        const auto end = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        while (std::chrono::steady_clock::now() < end && ::waitpid(-1, &status, WNOHANG) >= 0) {
            std::this_thread::sleep_for(10ms);
        }
    }

    // What a Wayland program that pastes gets as plain text; nullopt when wl-paste failed.
    std::optional<std::string> paste() const {
        ChildProcess::Options options;
        options.env = {{"WAYLAND_DISPLAY", socketName_}, {"XDG_RUNTIME_DIR", runtime_.path()}};
        options.mergeStderr = true; // "No selection" and the like
        ChildProcess wlPaste(toolPath("wl-paste"),
                             {"--no-newline", "--type", "text/plain;charset=utf-8"}, options);
        const auto text = wlPaste.readAll(20s);
        const auto status = wlPaste.waitExit(20s);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            return std::nullopt;
        }
        return text;
    }

    TempDir runtime_;
    TempDir dir_;
    std::unique_ptr<ChildProcess> sway_;
    std::string socketName_;
    std::unique_ptr<XServer> server_;
};

// A run in a session that has an X display too: Wayland goes first, and the text is still
// there after the run has ended.
TEST_F(WaylandSession, TextStaysOnItsClipboardAfterTheRun) {
    server_ = std::make_unique<XServer>(false);
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    writeScript(dir_ / "clip.tln", {{"Text to Clipboard", Text}});
    auto tasklane = startTasklane(dir_ / "clip.tln", server_->display(),
                                  {{"WAYLAND_DISPLAY", socketName_},
                                   {"XDG_RUNTIME_DIR", runtime_.path()},
                                   {"XDG_SESSION_TYPE", std::nullopt}});
    const auto output = tasklane->readAll(60s);
    ASSERT_TRUE(output.has_value()) << "something still holds the output of the run";
    const auto status = tasklane->waitExit(30s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *output;

    EXPECT_EQ(paste(), Text);
    // The X clipboard was not taken.
    ChildProcess::Options options;
    options.env["DISPLAY"] = server_->display();
    options.mergeStderr = true;
    ChildProcess xclip(toolPath("xclip"), {"-o", "-selection", "clipboard"}, options);
    EXPECT_EQ(xclip.readAll(20s), "Error: target STRING not available\n");
    xclip.waitExit(20s);
}

// The item fails with a status line that says what to install; nothing falls back to X.
TEST_F(WaylandSession, MissingWlCopyFailsTheItemAndSaysWhatToInstall) {
    SinkFixture sinks;
    sinks.progress.create();
    const ScopedEnv wayland("WAYLAND_DISPLAY", socketName_);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path());
    const ScopedEnv path("PATH", dir_.path());
    EXPECT_FALSE(
        ExecuteItem("Text to Clipboard", "some text", "", "", "Normal", false, false, false));
    EXPECT_EQ(sinks.progress.lines,
              (std::vector<std::string>{
                  "Copying text \"some text\" to Clipboard...",
                  "Clipboard Error - wl-copy is missing, install the wl-clipboard package!"}));
    EXPECT_EQ(paste(), std::nullopt);
}

// A WAYLAND_DISPLAY that names no running compositor is no Wayland session: the X display
// serves.
TEST_F(WaylandSession, UnreachableCompositorLeavesTheTextToX) {
    server_ = std::make_unique<XServer>(false);
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    SinkFixture sinks;
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-no-such-socket");
    const ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path());
    EXPECT_TRUE(ExecuteItem("Text to Clipboard", "via X", "", "", "Normal", false, false, false));
    ChildProcess::Options options;
    options.env["DISPLAY"] = server_->display();
    ChildProcess xclip(toolPath("xclip"), {"-o", "-selection", "clipboard"}, options);
    EXPECT_EQ(xclip.readAll(20s), "via X");
    xclip.waitExit(20s);
}
