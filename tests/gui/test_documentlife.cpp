// The editor's document commands, recent files, menus, start-up and close, on the offscreen
// platform. Questions and file dialogs are answered through their test hooks.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/editorstartup.h"
#include "gui/editor/mainform.h"
#include "gui/editor/weblinks.h"
#include "gui/filedialogs.h"
#include "gui/okform.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "settings/inifile.h"
#include "settings/registry.h"
#include "startup/installlog.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

const std::string OneItem = "Tasklane 3.0\r\nMakeDir /tmp/x\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";

// A program folder of its own, so the settings file and the file dialogs' default folder are
// the test's; the shared state fresh; message boxes recorded.
class DocumentLife : public ::testing::Test {
  protected:
    void SetUp() override {
        savedProgramDir_ = ProgramDir;
        ProgramDir = dir.path() + "/";
        Messages = &boxes;
        Reg_init();
        f1 = std::make_unique<Tf1>();
        ASSERT_TRUE(ShowActive(f1.get()));
    }
    void TearDown() override {
        f1.reset();
        Reg_Close();
        Messages = &Windows().messages();
        ProgramDir = savedProgramDir_;
    }

    std::string script(const std::string& name, const std::string& text = OneItem) {
        writeFile(dir / name, text);
        return dir / name;
    }
    void open(const std::string& path) {
        FileDialogs::setNextFileName(QString::fromStdString(path));
        f1->findChild<QAction*>("file_open")->trigger();
    }
    void edit() { QTest::keyClicks(f1->edit_filename, "z"); }
    void trigger(const char* action) { f1->findChild<QAction*>(action)->trigger(); }
    std::string caption() const { return f1->windowTitle().toStdString(); }
    std::string iniValue(const char* section, const char* key) const {
        IniFile ini(dir / "Tasklane.ini");
        return ini.readString(section, key).value_or("<none>");
    }

    TempDir dir;
    SharedState state;
    RecordingMessages boxes;
    std::unique_ptr<Tf1> f1;

  private:
    std::string savedProgramDir_;
};

using Box = RecordingMessages::Box;

// ---- the question before changes are dropped ----------------------------------------------

TEST_F(DocumentLife, NewAsksOnlyWithChangesAndStopsOnCancel) {
    open(script("a.tln"));
    trigger("file_new"); // nothing changed: no question
    EXPECT_TRUE(f1->document().empty());
    EXPECT_EQ(caption(), "Tasklane");

    open(script("a.tln"));
    edit();
    isokSetNextAnswer(AskCancel);
    trigger("button_new");
    EXPECT_EQ(f1->document().size(), 1u);
    EXPECT_EQ(f1->CurrentFile(), dir / "a.tln");
    EXPECT_EQ(caption(), "Tasklane - " + (dir / "a.tln"));
    EXPECT_TRUE(Config.Modified);

    isokSetNextAnswer(AskNo);
    trigger("file_new");
    EXPECT_TRUE(f1->document().empty());
    EXPECT_FALSE(Config.Modified);
    EXPECT_EQ(readFile(dir / "a.tln"), OneItem); // not saved
    EXPECT_EQ(f1->edit_filename->text(), "");    // the fields cleared
}

TEST_F(DocumentLife, YesSavesAndTheCommandGoesOnEvenWhenTheSaveIsCancelled) {
    open(script("a.tln"));
    edit();
    isokSetNextAnswer(AskYes);
    trigger("file_new");
    EXPECT_EQ(readFile(dir / "a.tln"),
              "Tasklane 3.0\r\nMakeDir /tmp/xz\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_TRUE(f1->document().empty());

    // An untitled batch: Yes asks for a name; cancelling that still lets New go on.
    trigger("edit_add");
    isokSetNextAnswer(AskYes);
    FileDialogs::setNextFileName({});
    trigger("file_new");
    EXPECT_TRUE(f1->document().empty());
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"a.tln"}));
}

// ---- open, save as, caption -------------------------------------------------------------

TEST_F(DocumentLife, OpenLoadsCaptionsAndRemembersTheScript) {
    open(script("one.tln"));
    EXPECT_EQ(f1->document().size(), 1u);
    EXPECT_EQ(caption(), "Tasklane - " + (dir / "one.tln"));
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{dir / "one.tln"}));
    EXPECT_TRUE(f1->file_recentfiles->isEnabled());
    EXPECT_FALSE(Config.Modified);

    open(script("bad.tln", "not a script\r\n"));
    EXPECT_EQ(boxes.boxes,
              (std::vector<Box>{{"error", "Load Error - this is not a Tasklane file!"}}));
    EXPECT_EQ(f1->document().size(), 1u); // the rows stay
    EXPECT_EQ(caption(), "Tasklane");
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{dir / "one.tln"}));

    FileDialogs::setNextFileName({}); // cancelled: nothing happens
    trigger("file_open");
    EXPECT_EQ(caption(), "Tasklane");
}

TEST_F(DocumentLife, SaveAsAddsTheExtensionAndReplacesWithoutAQuestion) {
    trigger("edit_add");
    FileDialogs::setNextFileName(QString::fromStdString(dir / "nightly"));
    trigger("file_saveas");
    EXPECT_EQ(readFile(dir / "nightly.tln"),
              "Tasklane 3.0\r\nNew Item\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_EQ(caption(), "Tasklane - " + (dir / "nightly.tln"));
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{dir / "nightly.tln"}));
    EXPECT_FALSE(Config.Modified);

    script("old.tln", "Tasklane 3.0\r\n");
    FileDialogs::setNextFileName(QString::fromStdString(dir / "old.tln"));
    trigger("file_saveas");
    EXPECT_EQ(readFile(dir / "old.tln"), readFile(dir / "nightly.tln"));
    EXPECT_TRUE(boxes.boxes.empty());

    FileDialogs::setNextFileName({});
    trigger("file_saveas");
    EXPECT_EQ(f1->CurrentFile(), dir / "old.tln");
}

TEST_F(DocumentLife, SaveOfAnUntitledBatchAsksForAName) {
    trigger("edit_add");
    FileDialogs::setNextFileName(QString::fromStdString(dir / "named.tln"));
    QTest::keyClick(f1->edit_filename, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(dir / "named.tln"));
    EXPECT_EQ(f1->CurrentFile(), dir / "named.tln");
}

// ---- recent files -------------------------------------------------------------------------

TEST_F(DocumentLife, RecentFilesKeepNineNewestOnTopAndNoPathTwice) {
    for (int i = 0; i < 10; ++i) {
        f1->mu_AddFile("/scripts/" + std::to_string(i) + ".tln");
    }
    std::vector<std::string> expected;
    for (int i = 9; i >= 1; --i) {
        expected.push_back("/scripts/" + std::to_string(i) + ".tln");
    }
    EXPECT_EQ(f1->recentFiles(), expected);
    // A full list makes room before it looks for the path: the oldest entry goes even when the
    // path is already listed.
    f1->mu_AddFile("/scripts/5.tln");
    EXPECT_EQ(f1->recentFiles().front(), "/scripts/5.tln");
    EXPECT_EQ(f1->recentFiles().size(), 8u);
    EXPECT_EQ(f1->recentFiles().back(), "/scripts/2.tln");
    // Names that differ in case are different files here, and "&" is shown as it is.
    f1->mu_AddFile("/scripts/Jobs & more/A.tln");
    f1->mu_AddFile("/scripts/Jobs & more/a.tln");
    EXPECT_EQ(f1->recentFiles()[0], "/scripts/Jobs & more/a.tln");
    EXPECT_EQ(f1->recentFiles()[1], "/scripts/Jobs & more/A.tln");
    EXPECT_EQ(f1->file_recentfiles->actions().first()->iconText().toStdString(),
              "/scripts/Jobs & more/a.tln");
}

TEST_F(DocumentLife, ARecentEntryOpensItsScriptAndStaysOnTopWhenGone) {
    const std::string first = script("first.tln");
    const std::string second = script("second.tln");
    f1->mu_AddFile(first);
    f1->mu_AddFile(second);
    f1->file_recentfiles->actions().last()->trigger(); // first.tln
    EXPECT_EQ(f1->CurrentFile(), first);
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{first, second}));
    std::filesystem::remove(second);
    f1->file_recentfiles->actions().last()->trigger(); // second.tln, now gone
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(boxes.boxes, (std::vector<Box>{{"error", "Load Error - file probably in use!"}}));
    EXPECT_EQ(caption(), "Tasklane");
    EXPECT_EQ(f1->document().size(), 1u);
}

// ---- menus and shortcuts ------------------------------------------------------------------

TEST_F(DocumentLife, MenusEnableTheirEntriesByTheState) {
    auto enabled = [this](const char* name) { return f1->findChild<QAction*>(name)->isEnabled(); };
    emit f1->main_file->aboutToShow();
    emit f1->main_edit->aboutToShow();
    for (const char* off :
         {"file_execute", "file_save", "file_saveas", "file_savedesktop", "file_savestartup",
          "edit_cut", "edit_copy", "edit_delete", "edit_paste", "edit_deleteall", "edit_start"}) {
        EXPECT_FALSE(enabled(off)) << off;
    }
    open(script("three.tln", OneItem + std::string("Run a\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n") +
                                 "Run b\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n"));
    emit f1->PopupMenu1->aboutToShow();
    for (const char* on : {"file_execute", "file_saveas", "edit_cut", "edit_delete",
                           "edit_deleteall", "edit_start", "shortcut_down", "shortcut_start"}) {
        EXPECT_TRUE(enabled(on)) << on;
    }
    EXPECT_FALSE(enabled("shortcut_up")); // the first row is selected
    EXPECT_FALSE(enabled("file_save"));
    edit();
    EXPECT_TRUE(enabled("file_save"));
    f1->selectRow(2);
    EXPECT_TRUE(enabled("shortcut_up"));
    EXPECT_FALSE(enabled("shortcut_down"));
    f1->edit_filename->clear();
    EXPECT_FALSE(enabled("edit_start"));
    EXPECT_FALSE(enabled("shortcut_start"));
    trigger("edit_copy");
    EXPECT_TRUE(enabled("edit_paste"));
    EXPECT_TRUE(enabled("shortcut_paste"));
    // The desktop and startup folders found at start-up must exist.
    DesktopDir = dir.path();
    StartupDir = dir / "missing";
    emit f1->main_file->aboutToShow();
    EXPECT_TRUE(enabled("file_savedesktop"));
    EXPECT_FALSE(enabled("file_savestartup"));
}

TEST_F(DocumentLife, ShortcutsActOnlyWhenTheirEntryWouldBeEnabled) {
    const std::string path = script("keys.tln");
    open(path);
    std::filesystem::remove(path);
    QTest::keyClick(f1->edit_filename, Qt::Key_S, Qt::ControlModifier); // nothing changed: no save
    EXPECT_FALSE(std::filesystem::exists(path));
    trigger("edit_deleteall");
    Config.Count = 4;
    QTest::keyClick(f1->edit_filename, Qt::Key_E, Qt::ControlModifier); // empty list: no run
    EXPECT_EQ(Config.Count, 4);
    QTest::keyClick(f1->edit_filename, Qt::Key_T, Qt::ControlModifier); // no row: nothing started
    EXPECT_TRUE(boxes.boxes.empty());
    edit();
    QTest::keyClick(f1->edit_filename, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f1->edit_filename, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DocumentLife, ShowTogglesTickTheirEntriesAndMoveTheToolbar) {
    f1->UpdateSettingsMenu();
    EXPECT_TRUE(f1->settings_1->isChecked() && f1->settings_2->isChecked() &&
                f1->settings_3->isChecked() && f1->settings_4->isChecked());
    for (const char* name : {"settings_1", "settings_2", "settings_3"}) {
        trigger(name);
    }
    EXPECT_FALSE(Config.ShowSplash || Config.ShowProgress || Config.ShowMess);
    EXPECT_FALSE(f1->settings_1->isChecked() || f1->settings_2->isChecked() ||
                 f1->settings_3->isChecked());
    const int panelTop = f1->Panel2->y();
    trigger("settings_4");
    QApplication::processEvents();
    EXPECT_FALSE(Config.Small);
    EXPECT_FALSE(f1->settings_4->isChecked());
    EXPECT_FALSE(f1->Panel1->isVisible());
    EXPECT_EQ(f1->Panel2->y(), panelTop - f1->Panel1->height()); // the edit fields move up
    trigger("settings_4");
    QApplication::processEvents();
    EXPECT_TRUE(f1->Panel1->isVisible());
    EXPECT_EQ(f1->Panel2->y(), panelTop);
    EXPECT_FALSE(std::filesystem::exists(dir / "Tasklane.ini")); // stored only at the end
}

// ---- closing ------------------------------------------------------------------------------

TEST_F(DocumentLife, CloseAsksAndCancelKeepsTheWindow) {
    open(script("c.tln"));
    edit();
    isokSetNextAnswer(AskCancel);
    EXPECT_FALSE(f1->close());
    EXPECT_TRUE(f1->isVisible());
    EXPECT_FALSE(f1->InCloseQuery);
    EXPECT_FALSE(Closing);
    f1->InCloseQuery = true; // a question is open: another request is turned away
    EXPECT_FALSE(f1->close());
    f1->InCloseQuery = false;
    isokSetNextAnswer(AskYes);
    EXPECT_TRUE(f1->close());
    EXPECT_TRUE(Closing);
    EXPECT_EQ(readFile(dir / "c.tln"),
              "Tasklane 3.0\r\nMakeDir /tmp/xz\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
}

TEST_F(DocumentLife, ClosingAnUntitledBatchWithYesAndNoNameClosesWithoutSaving) {
    trigger("edit_add");
    isokSetNextAnswer(AskYes);
    FileDialogs::setNextFileName({});
    EXPECT_TRUE(f1->close());
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"Tasklane.ini"}));
}

TEST_F(DocumentLife, ClosingStoresTheSettings) {
    Config.InstallDate = 45000;
    Config.Small = false;
    f1->setFrameBounds(QRect(30, 40, 700, 500)); // frame included, as stored
    f1->l1->horizontalHeader()->resizeSection(1, 222);
    f1->mu_AddFile("/s/older.tln");
    f1->mu_AddFile("/s/newer.tln");
    ASSERT_TRUE(f1->close());
    EXPECT_EQ(iniValue("Options", "FirstRun"), "0");
    EXPECT_EQ(iniValue("Options", "InstallDate"), "45000");
    EXPECT_EQ(iniValue("Options", "Small"), "0");
    EXPECT_EQ(iniValue("Form", "Width"), "700");
    EXPECT_EQ(iniValue("Form", "Height"), "500");
    EXPECT_EQ(iniValue("Form", "Column0"), "103"); // the longest command word whole
    EXPECT_EQ(iniValue("Form", "Column1"), "222");
    EXPECT_EQ(iniValue("Form", "Column8"), "34");
    EXPECT_EQ(iniValue("Recent Files", "0"), "/s/newer.tln");
    EXPECT_EQ(iniValue("Recent Files", "1"), "/s/older.tln");
    EXPECT_EQ(iniValue("Recent Files", "2"), "<none>");
}

// The settings file keeps one path a line: a path with a line end never enters the list, so the
// other recent files are still stored.
TEST_F(DocumentLife, ARecentPathWithALineEndNeverEntersTheList) {
    f1->mu_AddFile("/s/older.tln");
    const std::string odd = script("two\nlines.tln");
    f1->setCurrentFile(odd);
    f1->LoadBatchFile();
    ASSERT_EQ(f1->CurrentFile(), odd);
    edit();
    trigger("file_save");
    f1->mu_AddFile("/s/cr\r.tln");
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{"/s/older.tln"}));
    ASSERT_TRUE(f1->close());
    EXPECT_EQ(iniValue("Recent Files", "0"), "/s/older.tln");
    EXPECT_EQ(iniValue("Recent Files", "1"), "<none>");
}

// A script whose name is not UTF-8, opened with -edit and saved: one recent entry, stored with
// the name's bytes, and the next start lists it again.
TEST_F(DocumentLife, AnEditedScriptWithANameThatIsNotUtf8IsOneRecentEntry) {
    f1.reset();
    const std::string latin1 = script("caf\xE9.tln");
    f1 = OpenEditorWindow(latin1, TRect{0, 0, 1280, 1024});
    edit();
    trigger("file_save");
    EXPECT_FALSE(Config.Modified);
    EXPECT_EQ(readFile(latin1),
              "Tasklane 3.0\r\nMakeDir /tmp/xz\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{latin1}));
    ASSERT_TRUE(f1->close());
    EXPECT_EQ(iniValue("Recent Files", "0"), latin1);
    EXPECT_EQ(iniValue("Recent Files", "1"), "<none>");
    Reg_Close();
    Reg_init();
    Reg_LoadConfig();
    f1 = OpenEditorWindow({}, TRect{0, 0, 1280, 1024});
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{latin1}));
}

TEST_F(DocumentLife, ClosingDuringARunStopsItBeforeItsNextItem) {
    writeFile(dir / "run.tln", "Tasklane 3.0\r\nMakeDir " + (dir / "first") +
                                   "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\nMakeDir " + (dir / "never") +
                                   "\r\n\r\n\r\n30000\r\n\r\n\r\n\r\n\r\n");
    open(dir / "run.tln");
    Config.ShowProgress = false;
    QTimer::singleShot(200, f1.get(), [this] { f1->close(); });
    QTest::keyClick(f1->edit_filename, Qt::Key_E,
                    Qt::ControlModifier); // returns once the run has stopped
    EXPECT_TRUE(std::filesystem::is_directory(dir / "first"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    EXPECT_FALSE(f1->isVisible());
    EXPECT_TRUE(WorkList != nullptr); // freed only after the run, by the start-up code
}

// ---- start-up -----------------------------------------------------------------------------

TEST_F(DocumentLife, StartUpRestoresTheStoredPlacesAndLoadsTheEditedScript) {
    f1.reset();
    const std::string edited = script("edited.tln");
    const std::string kept = script("kept.tln");
    writeFile(dir / "Tasklane.ini",
              "[Form]\r\nLeft=50\r\nTop=60\r\nWidth=700\r\nHeight=480\r\nColumn2=150\r\n"
              "[Options]\r\nFirstRun=0\r\nSmall=0\r\n[Recent Files]\r\n0=" +
                  kept + "\r\n1=" + (dir / "gone.tln") + "\r\n2=" + dir.path() + "\r\n");
    Reg_Close();
    Reg_init();
    Reg_LoadConfig();
    f1 = OpenEditorWindow(edited, TRect{0, 0, 1280, 1024});
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{edited, kept}));
    EXPECT_EQ(f1->frameGeometry().size(), QSize(700, 480));
    EXPECT_EQ(f1->pos(), QPoint(50, 60));
    EXPECT_EQ(f1->l1->horizontalHeader()->sectionSize(2), 150);
    EXPECT_EQ(f1->l1->horizontalHeader()->sectionSize(1), 165);
    EXPECT_FALSE(f1->Panel1->isVisible());
    EXPECT_FALSE(f1->settings_4->isChecked());
    EXPECT_EQ(caption(), "Tasklane - " + edited);
    EXPECT_EQ(f1->selectedRow(), 0);
}

TEST_F(DocumentLife, AFirstStartCentresTheDefaultWindow) {
    f1.reset();
    Reg_LoadConfig(); // no settings file: defaults, first run
    f1 = OpenEditorWindow({}, TRect{0, 0, 1024, 738});
    EXPECT_EQ(f1->frameGeometry().size(), QSize(640, 450));
    EXPECT_EQ(f1->pos(), QPoint(192, 144));
    EXPECT_EQ(caption(), "Tasklane");
    EXPECT_TRUE(f1->document().empty());
}

TEST(Splash, CentredOverWhereTheMainWindowWillBe) {
    SharedState state;
    Config.Width = 640;
    Config.Height = 450;
    EXPECT_EQ(SplashPlace(TRect{0, 0, 1024, 738}, QSize(500, 279)), QPoint(262, 229));
    Config.FirstRun = false;
    Config.Left = -30;
    Config.Top = 15;
    Config.Width = 451;
    Config.Height = 200;
    EXPECT_EQ(SplashPlace(TRect{0, 0, 1024, 738}, QSize(500, 279)), QPoint(-54, -24));
}

TEST_F(DocumentLife, HelpMenuEntriesOpenTheirPages) {
    static std::vector<std::string> opened;
    opened.clear();
    OpenWebPageHook = [](const char* address) { opened.push_back(address); };
    for (const char* entry : {"help_donateusd", "help_donateeur", "help_visit"}) {
        trigger(entry);
    }
    OpenWebPageHook = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"https://tasklane.example.org/donate/usd",
                                                "https://tasklane.example.org/donate/eur",
                                                "https://tasklane.example.org/"}));
    EXPECT_EQ(f1->help_donateusd->text(), "Donate (Quillpay USD)");
    EXPECT_EQ(f1->help_donateeur->text(), "Donate (Quillpay EUR)");
}

TEST(InstallLog, SeventeenLinesAppendedOnlyToAnExistingLog) {
    TempDir dir;
    const std::string saved = ProgramDir;
    ProgramDir = dir.path() + "/";
    ExtendInstallLog(); // no log: nothing created
    EXPECT_TRUE(entriesOf(dir.path()).empty());
    std::filesystem::create_directory(dir / "Uninstall");
    writeFile(dir / "Uninstall/Install.log", "existing line\r\n");
    ExtendInstallLog();
    const std::string d = dir.path() + "/";
    const std::string d0 = dir.path();
    EXPECT_EQ(readFile(dir / "Uninstall/Install.log"),
              "existing line\r\n"
              "File Copy: " +
                  d +
                  "Tasklane.ini\r\n"
                  "RegDB Key: Software\\Quillmark Systems\\Tasklane.exe\r\n"
                  "RegDB Val: " +
                  d0 +
                  "\r\n"
                  "RegDB Name: Path\r\n"
                  "RegDB Root: 1\r\n"
                  "RegDB Key: Software\\Quillmark Systems\\Tasklane.exe\r\n"
                  "RegDB Val:  " +
                  d +
                  "Tasklane.exe\r\n"
                  "RegDB Name: \r\n"
                  "RegDB Root: 1\r\n"
                  "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\r\n"
                  "RegDB Val:  " +
                  d +
                  "Tasklane.exe\r\n"
                  "RegDB Name: \r\n"
                  "RegDB Root: 2\r\n"
                  "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\r\n"
                  "RegDB Val:  " +
                  d0 +
                  "\r\n"
                  "RegDB Name: Path\r\n"
                  "RegDB Root: 2\r\n");
    ProgramDir = saved;
}

} // namespace
