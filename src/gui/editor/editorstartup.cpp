#include "gui/editor/editorstartup.h"

#include "common/data.h"
#include "common/utilities.h"
#include "gui/editor/mainform.h"
#include "platform/files.h"
#include "settings/config.h"
#include "settings/registry.h"

#include <QApplication>
#include <QFrame>

#include <algorithm>

namespace {

// What showing the main window does first: the stored toolbar, columns and recent files.
void FormShow(Tf1& f1) {
    f1.Panel1->setVisible(Config.Small);
    f1.UpdateToolbar();
    f1.restoreColumnWidths();
    std::vector<std::string> recent = Reg_ReadRecentFiles();
    // Each entry goes to the top, so the last stored goes in first; files gone are dropped.
    std::reverse(recent.begin(), recent.end());
    for (const std::string& path : recent) {
        if (platform::isExistingFile(path)) {
            f1.mu_AddFile(path);
        }
    }
    f1.ClearDisplay();
}

void loadEditedScript(Tf1& f1, const std::string& scriptPath) {
    f1.setCurrentFile(scriptPath);
    f1.LoadBatchFile();
    if (!f1.CurrentFile().empty()) {
        f1.mu_AddFile(f1.CurrentFile());
    }
    f1.UpdateCaption();
    f1.UpdateToolbar();
}

} // namespace

std::unique_ptr<Tf1> OpenEditorWindow(const std::string& scriptPath, const TRect& workArea) {
    auto f1 = std::make_unique<Tf1>();
    f1->move(Config.Left, Config.Top);
    f1->resize(Config.Width, Config.Height);
    FormShow(*f1);
    f1->UpdateSettingsMenu();
    if (!scriptPath.empty()) {
        loadEditedScript(*f1, scriptPath);
    }
    if (Config.FirstRun) {
        f1->CenterMainForm(workArea);
    } else {
        f1->SetFormBounds(workArea);
    }
    f1->show();
    return f1;
}

void RunEditor(const std::string& scriptPath) {
    const TRect workArea = GetWorkArea();
    data_GetMem();
    auto f1 = OpenEditorWindow(scriptPath, workArea);
    QApplication::exec();
    f1.reset();
    // Only now: a run the window was closed during has returned and used them to its end.
    data_FreeMem();
}
