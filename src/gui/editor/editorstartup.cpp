#include "gui/editor/editorstartup.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "common/utilities.h"
#include "gui/editor/mainform.h"
#include "gui/editor/splashform.h"
#include "gui/program.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/config.h"
#include "settings/donation.h"
#include "settings/registry.h"
#include "startup/installlog.h"

#include <QApplication>
#include <QFrame>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// What showing the main window does first: the stored toolbar, columns and recent files.
void FormShow(Tf1& f1) {
    f1.showToolbarAsSet();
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

// The splash stands at least this long, counted from its first showing.
constexpr std::uint32_t SplashMinimumMs = 1500;

// Shows the splash; returns when it appeared.
std::uint32_t showSplash(const TRect& workArea) {
    SplashForm = new TSplashForm();
    SplashForm->move(SplashPlace(workArea, SplashForm->size()));
    if (Program().config.FirstRun) {
        ExtendInstallLog();
    }
    SplashForm->show();
    SplashForm->repaint();
    const std::uint32_t shownAt = platform::tickCount();
    WaitWithMessages(300);
    return shownAt;
}

void endSplash(std::uint32_t shownAt) {
    while (static_cast<std::uint32_t>(platform::tickCount() - shownAt) <= SplashMinimumMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    delete SplashForm;
}

} // namespace

QPoint SplashPlace(const TRect& workArea, const QSize& splash) {
    const TConfig& config = Program().config;
    if (config.FirstRun) {
        return {(workArea.Right - config.Width) / 2 + (config.Width - splash.width()) / 2,
                (workArea.Bottom - config.Height) / 2 + (config.Height - splash.height()) / 2};
    }
    return {(config.Width - splash.width()) / 2 + config.Left,
            (config.Height - splash.height()) / 2 + config.Top};
}

std::unique_ptr<Tf1> OpenEditorWindow(const std::string& scriptPath, const TRect& workArea) {
    auto f1 = std::make_unique<Tf1>();
    const TConfig& config = Program().config;
    f1->setFrameBounds(QRect(config.Left, config.Top, config.Width, config.Height));
    FormShow(*f1);
    f1->UpdateSettingsMenu();
    if (config.FirstRun) {
        f1->CenterMainForm(workArea);
    } else {
        f1->SetFormBounds(workArea);
    }
    f1->show();
    // Loaded once the window is on the desktop, so that an error about the script shows over
    // it rather than alone.
    if (!scriptPath.empty()) {
        loadEditedScript(*f1, scriptPath);
    }
    return f1;
}

void RunEditor(const std::string& scriptPath, const std::string& notice) {
    const bool donationDue = IsDonationDue(Program().config, platform::localTimeNow().dayNumber);
    const TRect workArea = GetWorkArea();
    const bool splash = Program().config.ShowSplash && !donationDue;
    const std::uint32_t splashShownAt = splash ? showSplash(workArea) : 0;
    data_GetMem();
    auto f1 = OpenEditorWindow(scriptPath, workArea);
    if (splash) {
        endSplash(splashShownAt);
    }
    if (!notice.empty() && Program().messages != nullptr) {
        Program().messages->showPlain(notice);
    }
    if (donationDue) {
        f1->startDonateReminder();
    }
    QApplication::exec();
    f1.reset();
    // Only now: a run the window was closed during has returned and used them to its end.
    data_FreeMem();
}
