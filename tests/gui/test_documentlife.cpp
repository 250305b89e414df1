// The editor's document commands, recent files, menus, start-up and close, on the offscreen
// platform. Questions and file dialogs are answered through their test hooks.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/editorstartup.h"
#include "gui/editor/mainform.h"
#include "gui/editor/weblinks.h"
#include "gui/filedialogs.h"
#include "gui/namedchild.h"
#include "gui/okform.h"
#include "gui/progressform.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "settings/inifile.h"
#include "settings/registry.h"
#include "startup/installlog.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
    void edit() { QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "z"); }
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
    EXPECT_EQ(readFile(dir / "a.tln"), OneItem);                   // not saved
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), ""); // the fields cleared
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
    EXPECT_TRUE(named<QMenu>(*f1, "file_recentfiles")->isEnabled());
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
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_S, Qt::ControlModifier);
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
    EXPECT_EQ(named<QMenu>(*f1, "file_recentfiles")->actions().first()->iconText().toStdString(),
              "/scripts/Jobs & more/a.tln");
}

TEST_F(DocumentLife, ARecentEntryOpensItsScriptAndStaysOnTopWhenGone) {
    const std::string first = script("first.tln");
    const std::string second = script("second.tln");
    f1->mu_AddFile(first);
    f1->mu_AddFile(second);
    named<QMenu>(*f1, "file_recentfiles")->actions().last()->trigger(); // first.tln
    EXPECT_EQ(f1->CurrentFile(), first);
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{first, second}));
    std::filesystem::remove(second);
    named<QMenu>(*f1, "file_recentfiles")->actions().last()->trigger(); // second.tln, now gone
    EXPECT_EQ(f1->recentFiles(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(boxes.boxes, (std::vector<Box>{{"error", "Load Error - file probably in use!"}}));
    EXPECT_EQ(caption(), "Tasklane");
    EXPECT_EQ(f1->document().size(), 1u);
}

// ---- menus and shortcuts ------------------------------------------------------------------

TEST_F(DocumentLife, MenusEnableTheirEntriesByTheState) {
    auto enabled = [this](const char* name) { return f1->findChild<QAction*>(name)->isEnabled(); };
    emit named<QMenu>(*f1, "main_file")->aboutToShow();
    emit named<QMenu>(*f1, "main_edit")->aboutToShow();
    for (const char* off :
         {"file_execute", "file_save", "file_saveas", "file_savedesktop", "file_savestartup",
          "edit_cut", "edit_copy", "edit_delete", "edit_paste", "edit_deleteall", "edit_start"}) {
        EXPECT_FALSE(enabled(off)) << off;
    }
    open(script("three.tln", OneItem + std::string("Run a\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n") +
                                 "Run b\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n"));
    emit named<QMenu>(*f1, "PopupMenu1")->aboutToShow();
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
    named<QLineEdit>(*f1, "edit_filename")->clear();
    EXPECT_FALSE(enabled("edit_start"));
    EXPECT_FALSE(enabled("shortcut_start"));
    trigger("edit_copy");
    EXPECT_TRUE(enabled("edit_paste"));
    EXPECT_TRUE(enabled("shortcut_paste"));
    // The desktop and startup folders found at start-up must exist.
    DesktopDir = dir.path();
    writeFile(dir / "file", "");
    StartupDir = dir / "file/autostart"; // a startup folder that cannot be made
    emit named<QMenu>(*f1, "main_file")->aboutToShow();
    EXPECT_TRUE(enabled("file_savedesktop"));
    EXPECT_FALSE(enabled("file_savestartup"));
}

TEST_F(DocumentLife, ShortcutsActOnlyWhenTheirEntryWouldBeEnabled) {
    const std::string path = script("keys.tln");
    open(path);
    std::filesystem::remove(path);
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_S,
                    Qt::ControlModifier); // nothing changed: no save
    EXPECT_FALSE(std::filesystem::exists(path));
    trigger("edit_deleteall");
    Config.Count = 4;
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_E,
                    Qt::ControlModifier); // empty list: no run
    EXPECT_EQ(Config.Count, 4);
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_T,
                    Qt::ControlModifier); // no row: nothing started
    EXPECT_TRUE(boxes.boxes.empty());
    edit();
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DocumentLife, ShowTogglesTickTheirEntriesAndMoveTheToolbar) {
    f1->UpdateSettingsMenu();
    EXPECT_TRUE(named<QAction>(*f1, "settings_1")->isChecked() &&
                named<QAction>(*f1, "settings_2")->isChecked() &&
                named<QAction>(*f1, "settings_3")->isChecked() &&
                named<QAction>(*f1, "settings_4")->isChecked());
    for (const char* name : {"settings_1", "settings_2", "settings_3"}) {
        trigger(name);
    }
    EXPECT_FALSE(Config.ShowSplash || Config.ShowProgress || Config.ShowMess);
    EXPECT_FALSE(named<QAction>(*f1, "settings_1")->isChecked() ||
                 named<QAction>(*f1, "settings_2")->isChecked() ||
                 named<QAction>(*f1, "settings_3")->isChecked());
    const int panelTop = named<QFrame>(*f1, "Panel2")->y();
    trigger("settings_4");
    QApplication::processEvents();
    EXPECT_FALSE(Config.Small);
    EXPECT_FALSE(named<QAction>(*f1, "settings_4")->isChecked());
    EXPECT_FALSE(named<QFrame>(*f1, "Panel1")->isVisible());
    EXPECT_EQ(named<QFrame>(*f1, "Panel2")->y(),
              panelTop - named<QFrame>(*f1, "Panel1")->height()); // the edit fields move up
    trigger("settings_4");
    QApplication::processEvents();
    EXPECT_TRUE(named<QFrame>(*f1, "Panel1")->isVisible());
    EXPECT_EQ(named<QFrame>(*f1, "Panel2")->y(), panelTop);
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
    named<BatchListView>(*f1, "l1")->horizontalHeader()->resizeSection(1, 222);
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
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_E,
                    Qt::ControlModifier); // returns once the run has stopped
    EXPECT_TRUE(std::filesystem::is_directory(dir / "first"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    EXPECT_FALSE(f1->isVisible());
    EXPECT_TRUE(WorkList != nullptr); // freed only after the run, by the start-up code
}

// ---- the save dialog and the startup folder -------------------------------------------------

// Runs `act` with the next modal window that is not `shown`, as soon as it is on screen.
void whenAnotherModalShown(QWidget* shown, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(shown);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == shown || !modal->isVisible()) {
            return;
        }
        poll->stop();
        act(modal);
    });
    poll->start(10);
}

class SaveDialogs : public DocumentLife, public ::testing::WithParamInterface<const char*> {};

// Save as and the copies to the desktop and startup folders share one dialog, which requires an
// existing folder: a name in a missing folder is refused with a word why, and the dialog stays
// open for another name.
TEST_P(SaveDialogs, RefuseANameInAMissingFolderAndStayOpen) {
    open(script("job.tln"));
    DesktopDir = dir.path();
    StartupDir = dir.path();
    emit named<QMenu>(*f1, "main_file")
        ->aboutToShow(); // the File menu opened: its entries follow the folders
    const std::string saved = dir / "saved.tln";
    bool stayedOpen = false;
    QString refusal;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        whenAnotherModalShown(dialog, [&](QWidget* box) {
            refusal = box->findChild<QLabel*>("qt_msgbox_label")->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Typed as a user does; a completion list that opens is closed with Escape first, so
        // the Return key reaches the dialog.
        const auto enter = [name](const std::string& path) {
            // The dialog made the active window, as a person's click on it would.
            QApplication::setActiveWindow(name->window());
            QTest::mouseClick(name, Qt::LeftButton); // the keyboard in the name field
            name->selectAll();
            QTest::keyClicks(name, QString::fromStdString(path));
            if (QCompleter* completer = name->completer();
                completer != nullptr && completer->popup()->isVisible()) {
                QTest::keyClick(completer->popup(), Qt::Key_Escape);
            }
            QTest::keyClick(name, Qt::Key_Return);
        };
        enter(dir / "nodir/x.tln");
        stayedOpen = dialog->isVisible();
        enter(saved);
    });
    trigger(GetParam());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal.toStdString(),
              dir / "nodir" + "\nThe folder does not exist. Choose an existing folder.");
    EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
    EXPECT_EQ(f1->CurrentFile(), saved);
    EXPECT_EQ(readFile(saved), OneItem);
    EXPECT_EQ(boxes.boxes, std::vector<Box>{});
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveDialogs,
                         ::testing::Values("file_saveas", "file_savedesktop", "file_savestartup"));

// A fresh account has no autostart folder yet: the command is offered all the same when the
// folder can be made, and saving makes it.
TEST_F(DocumentLife, StartupFolderThatCanBeMadeIsOfferedAndMadeOnSave) {
    open(script("job.tln"));
    auto offered = [this] {
        emit named<QMenu>(*f1, "main_file")->aboutToShow();
        return named<QAction>(*f1, "file_savestartup")->isEnabled();
    };
    writeFile(dir / "file", "");
    StartupDir = dir / "file/autostart"; // under a file: can never be made
    EXPECT_FALSE(offered());
    StartupDir = dir / "config/autostart";
    EXPECT_TRUE(offered());
    FileDialogs::setNextFileName(QString::fromStdString(dir / "config/autostart/job.tln"));
    trigger("file_savestartup");
    EXPECT_EQ(FileDialogs::lastRequest().folder.toStdString(), dir / "config/autostart");
    EXPECT_EQ(readFile(dir / "config/autostart/job.tln"), OneItem);
}

// A script over the size the program reads says so, rather than that it is in use.
TEST_F(DocumentLife, AScriptOverTheSizeLimitSaysItIsTooLarge) {
    const std::string big = script("big.tln", "Tasklane 3.0\r\n");
    std::filesystem::resize_file(big, 300ull * 1000 * 1000); // sparse: no disk space used
    open(big);
    EXPECT_EQ(boxes.boxes,
              (std::vector<Box>{{"error", "Load Error - the file is larger than 256 MiB!"}}));
    EXPECT_EQ(caption(), "Tasklane");
}

// ---- commands during a run ------------------------------------------------------------------

// How a user asks for a command that would replace the rows: a key, a click on a File or Edit
// menu entry, a click on "Recent files" and then on an entry, or a toolbar button.
struct RunInput {
    const char* name;
    enum class Way { Key, Menu, Recent, Toolbar } way;
    Qt::Key key;
    const char* entry; // the action, or the toolbar button
};
void PrintTo(const RunInput& c, std::ostream* os) {
    *os << c.name;
}

class CommandsDuringARun : public DocumentLife, public ::testing::WithParamInterface<RunInput> {
  protected:
    // Chooses a menu entry as a user does: the menu opened, the entry clicked.
    static void clickEntry(QMenu* menu, QAction* entry) {
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    void give(const RunInput& input) {
        ASSERT_TRUE(ShowActive(f1.get()));
        switch (input.way) {
        case RunInput::Way::Key:
            QTest::keyClick(named<BatchListView>(*f1, "l1"), input.key, Qt::ControlModifier);
            break;
        case RunInput::Way::Menu: {
            QAction* entry = f1->findChild<QAction*>(input.entry);
            clickEntry(entry == named<QAction>(*f1, "edit_deleteall")
                           ? named<QMenu>(*f1, "main_edit")
                           : named<QMenu>(*f1, "main_file"),
                       entry);
            break;
        }
        case RunInput::Way::Recent:
            clickEntry(named<QMenu>(*f1, "main_file"),
                       named<QMenu>(*f1, "file_recentfiles")->menuAction());
            if (named<QMenu>(*f1, "file_recentfiles")->isVisible()) {
                clickEntry(named<QMenu>(*f1, "file_recentfiles"),
                           named<QMenu>(*f1, "file_recentfiles")->actions().first());
            }
            break;
        case RunInput::Way::Toolbar:
            QTest::mouseClick(f1->findChild<QToolButton*>(input.entry), Qt::LeftButton);
            break;
        }
        for (QMenu* menu : {named<QMenu>(*f1, "main_file"), named<QMenu>(*f1, "main_edit"),
                            named<QMenu>(*f1, "file_recentfiles")}) {
            menu->close();
        }
    }
};

// New, Open, a recent file and Delete all are switched off while a run waits in a delay, so the
// run goes on with the rows it was started on and another script's rows never run. Once the run
// has returned they act again.
TEST_P(CommandsDuringARun, LeaveTheRunningBatchAlone) {
    const std::string other =
        script("other.tln", "Tasklane 3.0\r\nMakeDir " + (dir / "B1") +
                                "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\nMakeDir " + (dir / "B2") +
                                "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n");
    const std::string running =
        script("running.tln", "Tasklane 3.0\r\nMakeDir " + (dir / "A1") +
                                  "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\nMakeDir " + (dir / "A2") +
                                  "\r\n\r\n\r\n1500\r\n\r\n\r\n\r\n\r\n");
    open(other);
    open(running); // "Recent files": running.tln, other.tln
    f1->mu_AddFile(other);
    const bool opens = std::string(GetParam().name).find("Open") != std::string::npos;
    if (opens) {
        FileDialogs::setNextFileName(QString::fromStdString(other));
    }
    bool offDuringTheRun = false;
    QTimer::singleShot(300, f1.get(), [&] {
        emit named<QMenu>(*f1, "main_file")->aboutToShow();
        emit named<QMenu>(*f1, "main_edit")->aboutToShow();
        offDuringTheRun = !named<QAction>(*f1, "file_new")->isEnabled() &&
                          !named<QAction>(*f1, "file_open")->isEnabled() &&
                          !named<QMenu>(*f1, "file_recentfiles")->isEnabled() &&
                          !named<QAction>(*f1, "edit_deleteall")->isEnabled() &&
                          !named<QAction>(*f1, "button_new")->isEnabled() &&
                          !named<QAction>(*f1, "button_open")->isEnabled();
        give(GetParam());
    });
    trigger("file_execute"); // returns when the run has
    EXPECT_TRUE(offDuringTheRun);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "A2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "B1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "B2"));
    EXPECT_EQ(f1->CurrentFile(), running);
    EXPECT_EQ(f1->document().size(), 2u);
    EXPECT_EQ(boxes.boxes, std::vector<Box>{});

    emit named<QMenu>(*f1, "main_file")->aboutToShow();
    emit named<QMenu>(*f1, "main_edit")->aboutToShow();
    EXPECT_TRUE(named<QAction>(*f1, "file_new")->isEnabled() &&
                named<QAction>(*f1, "file_open")->isEnabled() &&
                named<QMenu>(*f1, "file_recentfiles")->isEnabled() &&
                named<QAction>(*f1, "edit_deleteall")->isEnabled() &&
                named<QAction>(*f1, "button_new")->isEnabled() &&
                named<QAction>(*f1, "button_open")->isEnabled());
    if (opens) {
        trigger("file_open"); // takes the name given for the run
        EXPECT_EQ(f1->CurrentFile(), other);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CommandsDuringARun,
    ::testing::Values(
        RunInput{"CtrlN", RunInput::Way::Key, Qt::Key_N, nullptr},
        RunInput{"CtrlOpen", RunInput::Way::Key, Qt::Key_O, nullptr},
        RunInput{"MenuNew", RunInput::Way::Menu, Qt::Key_unknown, "file_new"},
        RunInput{"MenuOpen", RunInput::Way::Menu, Qt::Key_unknown, "file_open"},
        RunInput{"MenuDeleteAll", RunInput::Way::Menu, Qt::Key_unknown, "edit_deleteall"},
        RunInput{"MenuRecentFile", RunInput::Way::Recent, Qt::Key_unknown, nullptr},
        RunInput{"ToolbarNew", RunInput::Way::Toolbar, Qt::Key_unknown, "button_new"},
        RunInput{"ToolbarOpen", RunInput::Way::Toolbar, Qt::Key_unknown, "button_open"}),
    [](const ::testing::TestParamInfo<RunInput>& c) { return std::string(c.param.name); });

// A row cut from the list while the run waits moves the rows under it: the run stops with a
// plain status line in its window instead of running the row that took the cut one's place.
TEST_F(DocumentLife, ARowCutDuringARunStopsItWithAPlainStatusLine) {
    open(script("cut.tln", "Tasklane 3.0\r\nMakeDir " + (dir / "A1") +
                               "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\nMakeDir " + (dir / "A2") +
                               "\r\n\r\n\r\n1500\r\n\r\n\r\n\r\n\r\nMakeDir " + (dir / "A3") +
                               "\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n"));
    QTimer::singleShot(300, f1.get(), [&] {
        ASSERT_TRUE(ShowActive(f1.get()));
        f1->selectRow(0);
        QTest::keyClick(named<BatchListView>(*f1, "l1"), Qt::Key_Delete);
    });
    trigger("file_execute");
    EXPECT_EQ(f1->document().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "A1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "A2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "A3"));
    const TProgressForm* progress = Windows().progressWindow().form();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Memo1->toPlainText().trimmed().split('\n').last().toStdString(),
              "Stopped - the batch was changed during the run");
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
    EXPECT_EQ(named<BatchListView>(*f1, "l1")->horizontalHeader()->sectionSize(2), 150);
    EXPECT_EQ(named<BatchListView>(*f1, "l1")->horizontalHeader()->sectionSize(1), 165);
    EXPECT_FALSE(named<QFrame>(*f1, "Panel1")->isVisible());
    EXPECT_FALSE(named<QAction>(*f1, "settings_4")->isChecked());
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
    EXPECT_EQ(named<QAction>(*f1, "help_donateusd")->text(), "Donate (Quillpay USD)");
    EXPECT_EQ(named<QAction>(*f1, "help_donateeur")->text(), "Donate (Quillpay EUR)");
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
