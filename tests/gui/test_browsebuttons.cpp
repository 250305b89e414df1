// The browse buttons of the edit fields, on the offscreen platform with a real folder tree. The
// file dialogs are answered through their test hook, which also tells where they would start.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/mainform.h"
#include "gui/filedialogs.h"
#include "gui/namedchild.h"
#include "settings/config.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

using Kind = FileDialogs::Request::Kind;

// One row of the table: the item put into the editor, the dialog's answer, the request the dialog
// must have seen, and the three fields afterwards.
struct BrowseCase {
    const char* name;
    const char* command;
    const char* button;                          // the field whose button is pressed
    std::string filename, workingDir, parameter; // "@" stands for the test's folder
    std::string chosen;                          // what the dialog gives back; empty = cancelled
    Kind kind;
    const char* title;
    std::string startFolder;
    std::string filenameAfter, workingDirAfter, parameterAfter;
};

// Makes GoogleTest name a failing case by its `name` instead of dumping the struct's bytes.
void PrintTo(const BrowseCase& c, std::ostream* os) {
    *os << c.name;
}

class BrowseButtons : public ::testing::TestWithParam<BrowseCase> {
  protected:
    void SetUp() override {
        savedProgramDir_ = ProgramDir;
        // A folder that does not exist on disk, so a dialog that falls back to the program folder
        // is told apart from one that starts in the test's folder. Only "tools" is created below
        // the test folder; "none", "gone", "no/such" and "other" stay missing.
        ProgramDir = "/opt/tasklane-program/";
        std::filesystem::create_directories(dir / "tools");
        f1 = std::make_unique<Tf1>();
        f1->show();
    }
    void TearDown() override {
        f1.reset();
        ProgramDir = savedProgramDir_;
    }
    // Replaces only the first '@', which is enough because every string in the table holds at most
    // one.
    std::string at(std::string text) const {
        if (const auto pos = text.find('@'); pos != std::string::npos) {
            text.replace(pos, 1, dir.path());
        }
        return text;
    }
    QString q(const std::string& text) const { return QString::fromStdString(at(text)); }

    TempDir dir;
    SharedState state;
    std::unique_ptr<Tf1> f1;

  private:
    std::string savedProgramDir_;
};

TEST_P(BrowseButtons, ChooseTheDialogStartFolderAndFields) {
    const BrowseCase& c = GetParam();
    TBatchItem item;
    item.Command = c.command;
    item.Filename = at(c.filename);
    item.WorkingDir = at(c.workingDir);
    item.Parameter = at(c.parameter);
    item.Priority = "Normal";
    item.Delay = "0";
    item.Enabled = true;
    // Selecting the row loads it into the edit fields that the browse button reads and writes.
    f1->document().replaceAll({item});
    f1->selectRow(0);
    // Cleared here so the check at the end sees only what the button changed.
    Config.Modified = false;

    // The answer is queued before the dialog opens; an empty `chosen` makes the dialog report a
    // cancel.
    FileDialogs::setNextFileName(q(c.chosen));
    auto* field = f1->findChild<QLineEdit*>(c.button);
    ASSERT_TRUE(field->isEnabled());
    // The browse button is an action owned by its field and named after it, for example
    // "edit_filename_browse".
    field->findChild<QAction*>(QString(c.button) + "_browse")->trigger();

    // The hook records what the dialog was asked for (kind, title, start folder, filter) without
    // showing one.
    const FileDialogs::Request request = FileDialogs::lastRequest();
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.title.toStdString(), c.title);
    EXPECT_EQ(request.folder.toStdString(), at(c.startFolder));
    if (c.kind == Kind::Open) {
        EXPECT_EQ(request.filter.toStdString(), "Executable files (*);;All files (*)");
    }
    // What the button put into the fields is in the row too.
    const TBatchItem& row = f1->document().at(0);
    EXPECT_EQ(row.Filename, at(c.filenameAfter));
    EXPECT_EQ(row.WorkingDir, at(c.workingDirAfter));
    EXPECT_EQ(row.Parameter, at(c.parameterAfter));
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text().toStdString(), at(c.filenameAfter));
    // Modified must be set exactly when the row changed. In copyCancelled nothing changes, so it
    // must stay false.
    EXPECT_EQ(Config.Modified, row != item);
}

// Must match the ProgramDir set in SetUp; used as the expected start folder in the fallback cases.
const std::string Program = "/opt/tasklane-program/";

// Examples: runFromTheRootFolder starts in "@/tools/" (the existing folder part of "@/tools/old"),
// and choosing "/setup.bin" sets the working dir to "/". killTakesTheFileNameAlone keeps only
// "app". delTreeFallsBackToTheProgram starts at Program because neither "@/no/such" nor its folder
// part exists.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowseButtons,
    ::testing::Values(
        BrowseCase{"runTakesTheProgramsFolder", "Run", "edit_filename", "", "", "", "@/tools/app",
                   Kind::Open, "", Program, "@/tools/app", "@/tools", ""},
        BrowseCase{"runFromTheRootFolder", "Run", "edit_filename", "@/tools/old", "", "",
                   "/setup.bin", Kind::Open, "", "@/tools/", "/setup.bin", "/", ""},
        BrowseCase{"killTakesTheFileNameAlone", "Kill Process", "edit_filename", "", "", "",
                   "@/tools/app", Kind::Open, "", Program, "app", "", ""},
        BrowseCase{"copyCancelled", "Copy", "edit_filename", "@/tools/a", "", "/b", "", Kind::Open,
                   "", "@/tools/", "@/tools/a", "", "/b"},
        BrowseCase{"makeDirGetsTheFileDialog", "MakeDir", "edit_filename", "@/none/x", "", "",
                   "@/tools/app", Kind::Open, "", Program, "@/tools/app", "", ""},
        BrowseCase{"delTreeStartsInTheNamedFolder", "DelTree", "edit_filename", "@/tools", "", "",
                   "@/other", Kind::Folder, "Select DelTree dir", "@/tools", "@/other", "", ""},
        BrowseCase{"delTreeStartsInTheFolderPart", "DelTree", "edit_filename", "@/tools/gone", "",
                   "", "", Kind::Folder, "Select DelTree dir", "@/tools/", "@/tools/gone", "", ""},
        BrowseCase{"delTreeFallsBackToTheProgram", "DelTree", "edit_filename", "@/no/such", "", "",
                   "", Kind::Folder, "Select DelTree dir", Program, "@/no/such", "", ""},
        BrowseCase{"parameterOfCopy", "Copy", "edit_parameter", "/a", "", "@/tools/x",
                   "@/tools/target", Kind::Open, "", "@/tools/", "/a", "", "@/tools/target"},
        BrowseCase{"parameterFallsBackToTheProgram", "Run", "edit_parameter", "/a", "", "-v",
                   "@/tools/file", Kind::Open, "", Program, "/a", "", "@/tools/file"},
        BrowseCase{"workingDirStartsInItself", "Run", "edit_workingdir", "/bin/ls", "@/tools", "",
                   "@/else", Kind::Folder, "Select working dir", "@/tools", "/bin/ls", "@/else",
                   ""},
        BrowseCase{"workingDirStartsAtTheProgram", "Run", "edit_workingdir", "@/tools/app",
                   "@/gone", "", "", Kind::Folder, "Select working dir", "@/tools/", "@/tools/app",
                   "@/gone", ""},
        BrowseCase{"workingDirFallsBackToTheProgram", "Run", "edit_workingdir", "app", "", "", "",
                   Kind::Folder, "Select working dir", Program, "app", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// The real dialog: under "Executable files" only programs this user may run, and folders.
TEST(ProgramDialog, ListsWhatThisUserMayRun) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "tool", "#!/bin/sh\n");
    ::chmod((dir / "tool").c_str(), 0755);
    writeFile(dir / "notes.txt", "x");
    ::chmod((dir / "notes.txt").c_str(), 0644);
    QStringList listed;
    // Registered first, because openFileName below shows the real dialog and blocks until it is
    // closed.
    WhenModalShown([&listed, &dir](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        const auto names = [view] {
            QStringList shown;
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                shown << view->model()->index(r, 0, view->rootIndex()).data().toString();
            }
            shown.sort();
            return shown;
        };
        // Waits for the background folder read to list at least two names before adding the probe
        // file.
        EXPECT_TRUE(QTest::qWaitFor([&] { return names().size() >= 2; }, 5000));
        // The folder is read in the background. A program added now shows only after the
        // reading before it, so once it shows, every name the folder had has been judged.
        writeFile(dir / "zz-added", "#!/bin/sh\n");
        ::chmod((dir / "zz-added").c_str(), 0755);
        EXPECT_TRUE(QTest::qWaitFor([&] { return names().contains("zz-added"); }, 10000));
        listed = names();
        // Rejecting the dialog makes openFileName return an empty name, as checked next.
        dialog->reject();
    });
    const QString chosen = FileDialogs::openFileName(nullptr, QString::fromStdString(dir.path()),
                                                     FileDialogs::ProgramFilter);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(listed, (QStringList{"sub", "tool", "zz-added"}));
}

} // namespace
