// Documents, folders and addresses, opened through the real xdg-open in a private desktop
// set-up where the test helpers are the default applications.
#include "common/consolepump.h"
#include "common/data.h"
#include "run/launcher.h"
#include "support/childprocess.h"
#include "support/externaltools.h"
#include "support/launchsupport.h"
#include "support/sharedstate.h"
#include "support/threadwait.h"

#include <gtest/gtest.h>

#include <thread>

using namespace launchtest;
using namespace std::chrono_literals;

namespace {

const char* MimePackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-tasklane-test">
    <comment>Tasklane test document</comment>
    <glob pattern="*.tltest"/>
  </mime-type>
  <mime-type type="application/x-tasklane-sleep">
    <comment>Tasklane test document that keeps its application open</comment>
    <glob pattern="*.tlsleep"/>
  </mime-type>
</mime-info>
)";

std::string desktopEntry(const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nName=Tasklane test opener\nExec=" + exec +
           " %f\nTerminal=false\n";
}

// XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder: launch_probe opens test documents,
// folders and "tasklane-test:" addresses; run_until_killed opens "*.tlsleep" documents (it
// writes its pid into them and stays open).
class OpenDocument : public testing::Test {
  protected:
    // The constructor does all the set-up and keeps only the exit code of update-mime-database,
    // because SetUp asserts on it and fatal assertions belong in SetUp, not in a constructor. The
    // desktop-detection variables and BROWSER get std::nullopt, so xdg-open is not sent to a
    // desktop's own opener or to a browser.
    OpenDocument()
        : dataHome_("XDG_DATA_HOME", dir / "data"), configHome_("XDG_CONFIG_HOME", dir / "config"),
          desktop_("XDG_CURRENT_DESKTOP", std::nullopt), session_("DESKTOP_SESSION", std::nullopt),
          kde_("KDE_FULL_SESSION", std::nullopt), gnome_("GNOME_DESKTOP_SESSION_ID", std::nullopt),
          browser_("BROWSER", std::nullopt),
          // xdg-open looks up default applications only when it sees a display.
          display_("DISPLAY", std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : ":0"),
          probeOut_("TASKLANE_PROBE_OUT", dir / "probe.out") {
        namespace fs = std::filesystem;
        // Each folder is created before the files written into it, and "docs folder" has a blank
        // so that paths with spaces are tested.
        fs::create_directories(dir / "data/mime/packages");
        fs::create_directories(dir / "data/applications");
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "docs folder");
        writeWhole(dir / "data/mime/packages/tasklane-test.xml", MimePackage);
        // It compiles the package into XDG_DATA_HOME/mime so that "*.tltest" and "*.tlsleep"
        // resolve to the two private types; -1 in updateMimeDatabase_ means it never ran.
        updateMimeDatabase_ =
            runToEnd({toolPath("update-mime-database"), dir / "data/mime"}).exitCode;
        writeWhole(dir / "data/applications/tasklane-test-opener.desktop",
                   desktopEntry(ProbeProgram));
        writeWhole(dir / "data/applications/tasklane-test-sleeper.desktop",
                   desktopEntry(SleeperProgram));
        // Directories and the "tasklane-test:" scheme also map to the probe's entry, so the folder
        // and address tests read the same probe record as the documents.
        writeWhole(dir / "config/mimeapps.list",
                   "[Default Applications]\n"
                   "application/x-tasklane-test=tasklane-test-opener.desktop\n"
                   "inode/directory=tasklane-test-opener.desktop\n"
                   "x-scheme-handler/tasklane-test=tasklane-test-opener.desktop\n"
                   "application/x-tasklane-sleep=tasklane-test-sleeper.desktop\n");
        writeWhole(dir / "docs folder/report one.tltest", "contents\n");
        // Pump is set here and cleared in the destructor, so it never points at a pump that has
        // been destroyed.
        Pump = &pump;
    }
    ~OpenDocument() override { Pump = nullptr; }

    void SetUp() override {
        ASSERT_EQ(updateMimeDatabase_, 0) << "update-mime-database (shared-mime-info) is needed";
        ASSERT_EQ(runToEnd({toolPath("mimetype"), "--version"}).exitCode, 0)
            << "mimetype (libfile-mimeinfo-perl) is needed for private file types";
    }

    // The document the test application was given, once it has run.
    std::string openedDocument() const {
        // It polls until probe.out can be read; a missing record or any argument count other than
        // two yields "(not opened)", so a failed open shows up as a readable mismatch.
        std::optional<ProbeRecord> probe;
        eventually([&] { return (probe = readProbeRecord(dir / "probe.out")).has_value(); });
        return probe && probe->args.size() == 2 ? probe->args[1] : std::string("(not opened)");
    }

    SharedState state;
    // dir must stay declared above the ScopedEnv members, because their initializers build paths
    // from it and members are constructed in declaration order.
    TempDir dir;
    ConsolePump pump;

  private:
    ScopedEnv dataHome_, configHome_, desktop_, session_, kde_, gnome_, browser_, display_,
        probeOut_;
    int updateMimeDatabase_ = -1;
};

TEST_F(OpenDocument, WaitedDocumentReallyOpensInItsApplication) {
    const std::string document = dir / "docs folder/report one.tltest";
    // The Parameter and the priority have no part in opening a document.
    EXPECT_EQ(LaunchProgram(document, "", "--ignored", "High", false, false, true), 0);
    // probe.out already exists when a waited launch returns, so the wait covered the opener's
    // whole run.
    EXPECT_TRUE(std::filesystem::exists(dir / "probe.out")) << "the wait ended before the end";
    EXPECT_EQ(openedDocument(), document);
}

TEST_F(OpenDocument, WithoutWaitTheDocumentStillOpens) {
    const std::string document = dir / "docs folder/report one.tltest";
    // Without a wait the result is only checked not to be -1, the failure value.
    EXPECT_NE(LaunchProgram(document, "", "", "Normal", false, true, false), -1);
    EXPECT_EQ(openedDocument(), document);
}

TEST_F(OpenDocument, RelativeNameStartsFromTheCurrentFolderAndOpenerUsesWorkingFolder) {
    const auto previous = std::filesystem::current_path();
    // The current folder is changed only around the call and restored before any assertion, so a
    // failure cannot leave it moved.
    std::filesystem::current_path(dir.path());
    const int result =
        LaunchProgram("docs folder/report one.tltest", "/", "", "Normal", false, false, true);
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(openedDocument(), dir / "docs folder/report one.tltest");
    // The relative name is resolved against the old current folder, while the opener still starts
    // in the working folder "/".
    EXPECT_EQ(readProbeRecord(dir / "probe.out")->cwd, "/");
}

TEST_F(OpenDocument, FolderIsOpenedNotRun) {
    // A folder carries execute bits; it must still go to the folder's application.
    EXPECT_EQ(LaunchProgram(dir / "docs folder", "", "", "Normal", true, false, true), 0);
    EXPECT_EQ(openedDocument(), dir / "docs folder");
}

TEST_F(OpenDocument, AddressIsOpened) {
    EXPECT_EQ(LaunchProgram("tasklane-test:some/where?x=1", "", "", "Normal", false, false, true),
              0);
    EXPECT_EQ(openedDocument(), "tasklane-test:some/where?x=1");
}

TEST_F(OpenDocument, NonExecutableFileIsADocument) {
    const std::string document = dir / "docs folder/-looks-like-an-option.tltest";
    // The name starts with "-" and the file has a shebang but mode 0644, so it must reach the
    // probe as a document path and not be run or read as an option.
    writeWhole(document, "#!/bin/sh\ntouch pwned\n", 0644);
    EXPECT_EQ(LaunchProgram(document, "", "", "Normal", false, false, true), 0);
    EXPECT_EQ(openedDocument(), document);
}

TEST_F(OpenDocument, NoOpenerGivesMinusOne) {
    // PATH is narrowed to a folder with no xdg-open in it, so no opener can be found.
    ScopedEnv path("PATH", dir / "data");
    EXPECT_EQ(
        LaunchProgram(dir / "docs folder/report one.tltest", "", "", "Normal", false, false, true),
        -1);
}

TEST_F(OpenDocument, WaitIsForTheOpenersProcessAndStopEndsIt) {
    const std::string document = dir / "docs folder/keep open.tlsleep";
    writeWhole(document, "");
    std::chrono::steady_clock::time_point stoppedAt;
    const pid_t launching = currentThreadId();
    // The stopper waits until the sleeper has written its pid and the launching thread is blocked
    // in poll, and only then requests a stop. This way the stop interrupts the wait itself.
    std::thread stopper([&] {
        readPidFile(document); // the application is running: the opener waits for it
        EXPECT_TRUE(eventuallySleepsInPoll(launching)) << "the launch never began to wait";
        stoppedAt = std::chrono::steady_clock::now();
        StopRequested = true;
    });
    const int result = LaunchProgram(document, "", "", "Normal", false, false, true);
    const auto returnedAt = std::chrono::steady_clock::now();
    stopper.join();
    const int pid = readPidFile(document);
    // The sleeper is still running after the stop, so the stop ends only the wait; the 5s bound
    // shows the wait reacted promptly, and the sleeper is killed afterwards.
    EXPECT_EQ(result, -1); // a stopped wait for a document is a failed item
    EXPECT_LT(returnedAt - stoppedAt, 5s);
    EXPECT_TRUE(isRunning(pid));
    killAndForget(pid);
}

} // namespace
