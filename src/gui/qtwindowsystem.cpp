#include "gui/qtwindowsystem.h"

#include "common/data.h"
#include "common/utilities.h"
#include "gui/editor/mainform.h"
#include "gui/okform.h"
#include "settings/config.h"

#include <QApplication>
#include <QScreen>

namespace {

TRect primaryScreenWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return TRect{0, 0, 1024, 768};
    }
    const QRect area = screen->availableGeometry();
    return TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

} // namespace

QtWindowSystem::QtWindowSystem(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName("Tasklane");
    SetWorkAreaSource(primaryScreenWorkArea);
}

QtWindowSystem::~QtWindowSystem() {
    SetWorkAreaSource(nullptr);
    delete OkForm;
}

bool QtWindowSystem::runEditor(const std::string& scriptPath) {
    data_GetMem();
    {
        Tf1 f1;
        f1.setGeometry(Config.Left, Config.Top, Config.Width, Config.Height);
        if (!scriptPath.empty()) {
            f1.setCurrentFile(scriptPath);
            f1.LoadBatchFile();
            f1.UpdateCaption();
        }
        f1.UpdateToolbar();
        if (Config.FirstRun) {
            f1.CenterMainForm(GetWorkArea());
        } else {
            f1.SetFormBounds(GetWorkArea());
        }
        f1.show();
        QApplication::exec();
    }
    data_FreeMem();
    return true;
}
