/*
 * Runs tasklane scripts that put text on the clipboard of a private X server, and checks the
 * holder process that keeps the text after the run has ended. The fixture makes the test a child
 * subreaper, so an orphaned holder is re-parented to the test. adoptedHolders then finds such
 * holders through /proc, clipboardAs reads the clipboard back with xclip, and runToTheEnd requires
 * both the run and its output pipe to finish. A headless run must report that there is no display
 * and must leave no holder behind.
 */
#include "process/scriptrun.h"
#include "process/xserver.h"
#include "support/childprocess.h"
#include "support/externaltools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

const std::string Text = "h\xC3\xA9llo w\xC3\xB6rld"; // "héllo wörld" in UTF-8

// The clipboard holders that have become our children (we adopt orphans, see below).
std::vector<pid_t> adoptedHolders() {
    std::vector<pid_t> holders;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Only entries named with digits alone are process folders; other /proc entries are
        // skipped.
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        const std::string stat = readFile(entry.path() / "stat");
        // The process name in stat sits in parentheses and may itself contain ')' or spaces, so
        // parsing starts after the last ')'. The state comes next, then the parent pid.
        const auto afterName = stat.rfind(')');
        if (error || exe.filename() != "tasklane-clipboard" || afterName == std::string::npos) {
            continue;
        }
        int parent = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + afterName + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid() && state != 'Z') {
            holders.push_back(std::stoi(name));
        }
    }
    return holders;
}

std::string clipboardAs(const std::string& display, const std::string& target) {
    ChildProcess::Options options;
    options.env["DISPLAY"] = display;
    ChildProcess xclip(toolPath("xclip"), {"-o", "-selection", "clipboard", "-t", target}, options);
    auto text = xclip.readAll(20s);
    // readAll only waits for the pipe to close; this wait also reaps xclip before the object goes.
    xclip.waitExit(20s);
    // A fixed marker replaces a missing result, so a hung xclip shows up as an unequal text in the
    // failure message.
    return text.value_or("(xclip did not finish)");
}

// Runs the script and expects the run, and everything that holds its output, to end.
void runToTheEnd(const std::string& script, const std::string& display) {
    auto tasklane = startTasklane(script, display);
    // readAll returns only once every holder of the merged pipe has closed it. A clipboard holder
    // that kept the run's output open would make this nullopt.
    const auto output = tasklane->readAll(60s);
    ASSERT_TRUE(output.has_value()) << "something still holds the output of the run";
    const auto status = tasklane->waitExit(30s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *output;
}

} // namespace

class TextToClipboard : public ::testing::Test {
  protected:
    // The holder outlives the run and is then adopted by the nearest "subreaper": this test,
    // which can then see it and reap it.
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    TempDir dir_;
};

TEST_F(TextToClipboard, TextStaysAfterTheRunAndTheNextRunReplacesIt) {
    auto server = std::make_unique<XServer>(false);
    ASSERT_FALSE(server->display().empty()) << server->error();
    const std::string display = server->display();

    writeScript((dir_ / "first.tln"), {{"Text to Clipboard", Text}});
    runToTheEnd((dir_ / "first.tln"), display);
    // Exactly one holder may exist after the first run; its pid is kept so the test can see it end
    // later.
    const auto firstHolders = adoptedHolders();
    ASSERT_EQ(firstHolders.size(), 1u);
    EXPECT_EQ(clipboardAs(display, "UTF8_STRING"), Text);
    // The STRING target gives other bytes than UTF8_STRING for the same text.
    EXPECT_EQ(clipboardAs(display, "STRING"), "h\xE9llo w\xF6rld");
    EXPECT_EQ(clipboardAs(display, "TARGETS"), "TARGETS\nUTF8_STRING\nSTRING\nTEXT\nTIMESTAMP\n");

    writeScript((dir_ / "second.tln"), {{"Text to Clipboard", "second text"}});
    runToTheEnd((dir_ / "second.tln"), display);
    // The second run takes the clipboard, so the first holder loses it and must exit with status
    // 0. The test can reap it only because it is the holder's subreaper.
    const auto ended = waitForChild(firstHolders[0], 10s);
    EXPECT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0)
        << "the first holder is still there";
    EXPECT_EQ(clipboardAs(display, "UTF8_STRING"), "second text");
    const auto secondHolders = adoptedHolders();
    ASSERT_EQ(secondHolders.size(), 1u);

    // Another program taking the clipboard ends the holder too.
    ChildProcess::Options options;
    options.env["DISPLAY"] = display;
    options.mergeStderr = true;
    // xclip taking the clipboard makes the second holder lose it, and the holder must then end
    // within ten seconds.
    ChildProcess taker(toolPath("xclip"),
                       {"-i", "-selection", "clipboard", "-loops", "1", "/dev/null"}, options);
    EXPECT_TRUE(waitForChild(secondHolders[0], 10s).has_value());
    // The X server is ended while taker still exists; taker's destructor then kills and reaps
    // xclip if it still runs.
    server.reset();
}

TEST_F(TextToClipboard, HeadlessRunSaysThereIsNoDisplay) {
    writeScript((dir_ / "clip.tln"), {{"Text to Clipboard", Text}});
    auto tasklane = startTasklane((dir_ / "clip.tln"), "");
    const auto output = tasklane->readAll(60s);
    ASSERT_TRUE(output.has_value());
    // Both lines are matched as one piece of text, so the error must directly follow the copying
    // line.
    EXPECT_NE(output->find("Copying text \"" + Text +
                           "\" to Clipboard...\n"
                           "Clipboard Error - no display!\n"),
              std::string::npos)
        << *output;
    tasklane->waitExit(30s);
    // Without a display, no holder may be started.
    EXPECT_TRUE(adoptedHolders().empty());
}
