// The editor's commands that reach the desktop: registering the script type, saving a copy to
// the desktop or the autostart folder, and the help pages, which really open in a private
// default browser (the launch_probe helper, which records what it was given).
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/mainform.h"
#include "gui/editor/weblinks.h"
#include "gui/filedialogs.h"
#include "gui/qtwindowsystem.h"
#include "support/launchsupport.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace launchtest;
using Box = RecordingMessages::Box;

// A script with one MakeDir item and CRLF line ends; the save tests compare copies against it byte
// for byte.
const std::string OneItem = "Tasklane 3.0\r\nMakeDir /tmp/x\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";

class DesktopCommands : public ::testing::Test {
  protected:
    // dir is declared before these members, so it is already built when their initializers use its
    // paths. The XDG folders point into dir, so registration and default-application files land
    // there.
    DesktopCommands()
        : dataHome_("XDG_DATA_HOME", dir / "data"), configHome_("XDG_CONFIG_HOME", dir / "config"),
          desktop_("XDG_CURRENT_DESKTOP", std::nullopt), browser_("BROWSER", std::nullopt),
          // xdg-open looks up default applications only when it sees a display.
          display_("DISPLAY", std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : ":0"),
          probeOut_("TASKLANE_PROBE_OUT", dir / "probe.out") {}

    void SetUp() override {
        savedProgramDir_ = ProgramDir;
        savedDesktop_ = DesktopDir;
        savedStartup_ = StartupDir;
        ProgramDir = dir / "program/";
        DesktopDir = dir / "Desktop";
        StartupDir = dir / "config/autostart";
        // Creates the help, desktop and autostart folders that the redirected paths above point
        // to.
        for (const char* folder : {"program/help", "Desktop", "config/autostart"}) {
            fs::create_directories(dir / folder);
        }
        // Message boxes are recorded in `boxes` instead of shown, so tests can check their kind
        // and text.
        Messages = &boxes;
        f1 = std::make_unique<Tf1>();
    }
    void TearDown() override {
        // The window is destroyed while Messages still points at `boxes`, before the shared paths
        // are put back.
        f1.reset();
        Messages = &Windows().messages();
        ProgramDir = savedProgramDir_;
        DesktopDir = savedDesktop_;
        StartupDir = savedStartup_;
    }

    void trigger(const char* action) { f1->findChild<QAction*>(action)->trigger(); }
    // Loads the script through the window, so the save commands start from a known document with a
    // current file.
    void loadOneItem() {
        writeFile(dir / "one.tln", OneItem);
        f1->setCurrentFile(dir / "one.tln");
        f1->LoadBatchFile();
    }
    // The private default applications: web pages and addresses go to launch_probe.
    void installBrowser() {
        fs::create_directories(dir / "data/applications");
        writeFile(dir / "data/applications/test-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + ProbeProgram +
                      " %u\nTerminal=false\nMimeType=text/html;x-scheme-handler/https;\n");
        writeFile(dir / "config/mimeapps.list",
                  "[Default Applications]\ntext/html=test-browser.desktop\n"
                  "x-scheme-handler/https=test-browser.desktop\n"
                  "x-scheme-handler/file=test-browser.desktop\n");
    }
    std::string opened() const {
        std::optional<ProbeRecord> probe;
        // Waits until the probe has written its record. A record with two arguments yields the
        // second, the address; anything else yields a marker string that shows in the failure.
        eventually([&] { return (probe = readProbeRecord(dir / "probe.out")).has_value(); });
        return probe && probe->args.size() == 2 ? probe->args[1] : std::string("(nothing opened)");
    }

    TempDir dir;
    SharedState state;
    RecordingMessages boxes;
    std::unique_ptr<Tf1> f1;

  private:
    ScopedEnv dataHome_, configHome_, desktop_, browser_, display_, probeOut_;
    std::string savedProgramDir_, savedDesktop_, savedStartup_;
};

TEST_F(DesktopCommands, RegisteringWritesTheTypeAndConfirms) {
    trigger("file_register");
    EXPECT_EQ(boxes.boxes,
              (std::vector<Box>{{"info", "Tln file type association has been created!"}}));
    EXPECT_TRUE(fs::exists(dir / "data/applications/tasklane.desktop"));
    EXPECT_TRUE(fs::exists(dir / "data/mime/packages/tasklane.xml"));
    // Over 1000 bytes tells a real icon from an empty or stub file.
    EXPECT_GT(fs::file_size(dir / "data/icons/hicolor/256x256/apps/tasklane.png"), 1000u);
    EXPECT_NE(readFile(dir / "config/mimeapps.list")
                  .find("application/x-tasklane-script=tasklane.desktop"),
              std::string::npos);
}

TEST_F(DesktopCommands, ARefusedRegistrationShowsWhatCouldNotBeWritten) {
    // A plain file where a folder is needed blocks creating anything below it, whatever the user's
    // permissions.
    writeFile(dir / "data", "a file where the data folder should be"); // refused for root too
    trigger("file_register");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, "error");
    // rfind(prefix, 0) == 0 is a starts-with check; the rest of the message may vary.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Failed to create key " + (dir / "data"), 0), 0u)
        << boxes.boxes[0].text;
}

TEST_F(DesktopCommands, SaveToDesktopProposesTheNameAndWorksOnTheCopy) {
    loadOneItem();
    // The chosen name has no extension, so the checks below expect ".tln" appended, with the title
    // and recent list following the new copy.
    FileDialogs::setNextFileName(QString::fromStdString(dir / "Desktop/work"));
    trigger("file_savedesktop");
    const FileDialogs::Request request = FileDialogs::lastRequest();
    EXPECT_EQ(request.folder.toStdString(), dir / "Desktop");
    EXPECT_EQ(readFile(dir / "Desktop/work.tln"), OneItem);
    EXPECT_EQ(f1->windowTitle().toStdString(), "Tasklane - " + (dir / "Desktop/work.tln"));
    EXPECT_EQ(f1->recentFiles().front(), dir / "Desktop/work.tln");
    EXPECT_FALSE(fs::exists(dir / "Desktop/work.tln.desktop")); // only the autostart folder
}

TEST_F(DesktopCommands, ACopyInTheAutostartFolderGetsItsLogInEntry) {
    loadOneItem();
    FileDialogs::setNextFileName(QString::fromStdString(dir / "config/autostart/nightly.tln"));
    trigger("file_savestartup");
    EXPECT_EQ(FileDialogs::lastRequest().folder.toStdString(), dir / "config/autostart");
    ASSERT_TRUE(fs::exists(dir / "config/autostart/nightly.tln"));
    const std::string entry = readFile(dir / "config/autostart/nightly.tln.desktop");
    // The log-in entry must run the saved copy headless: it holds "-execute" and the copy's full
    // path.
    EXPECT_NE(entry.find("-execute"), std::string::npos) << entry;
    EXPECT_NE(entry.find(dir / "config/autostart/nightly.tln"), std::string::npos) << entry;
    // Saved again under the same name, the entry is written whole again.
    writeFile(dir / "config/autostart/nightly.tln.desktop", entry + "X-Added-By-Hand=1\n");
    // Adds an item so the save has a change to write; the entry must still equal the first one,
    // with the hand-added line gone.
    trigger("edit_add");
    trigger("file_save");
    EXPECT_EQ(readFile(dir / "config/autostart/nightly.tln.desktop"), entry);
    EXPECT_TRUE(boxes.boxes.empty());
}

// One help command and the page it must hand to the browser.
struct HelpCase {
    const char* action;
    const char* page; // in the program's help folder; null: the home page
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.action;
}

class HelpCommands : public DesktopCommands, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpCommands, OpenTheirPageInTheDefaultBrowser) {
    installBrowser();
    // All four pages exist, so every command finds its file; help_visit must give the home address
    // instead.
    for (const char* page :
         {"index.html", "createbatchfiles.htm", "tasklanestatus.htm", "ourotherproducts.htm"}) {
        writeFile(dir / ("program/help/" + std::string(page)), "<html></html>");
    }
    trigger(GetParam().action);
    EXPECT_EQ(opened(), GetParam().page != nullptr ? (dir / "program/help/") + GetParam().page
                                                   : std::string("https://tasklane.example.org/"));
}

// The test names come from the action names.
INSTANTIATE_TEST_SUITE_P(Table, HelpCommands,
                         ::testing::Values(HelpCase{"help_con", "index.html"},
                                           HelpCase{"help_first", "createbatchfiles.htm"},
                                           HelpCase{"help_status", "tasklanestatus.htm"},
                                           HelpCase{"OurotherProducts1", "ourotherproducts.htm"},
                                           HelpCase{"help_visit", nullptr}),
                         [](const auto& param) { return std::string(param.param.action); });

// The pages the window handed to the browser, in order, while a test listens in its place.
std::vector<std::string> HandedToTheBrowser;

TEST_F(DesktopCommands, AMissingHelpPageOpensNothing) {
    installBrowser();
    // Cleared first because the vector is global and outlives each test.
    HandedToTheBrowser.clear();
    OpenWebPageHook = [](const char* address) { HandedToTheBrowser.emplace_back(address); };
    // A command hands its page over before it returns, or never: the home page, handed over
    // after it, shows that the missing page's command is past that point.
    trigger("help_status");
    // help_status has no page in the help folder here, so only the home page may arrive.
    trigger("help_visit");
    // Cleared so later tests launch through the real browser path again.
    OpenWebPageHook = nullptr;
    EXPECT_EQ(HandedToTheBrowser, (std::vector<std::string>{"https://tasklane.example.org/"}));
    // No probe record means the browser was never started either.
    EXPECT_FALSE(fs::exists(dir / "probe.out"));
}

} // namespace
