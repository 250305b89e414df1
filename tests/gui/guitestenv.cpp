// What the window suites share: the program's windows, made once, and the steps a user takes.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "common/programcontext.h"
#include "gui/qtwindowsystem.h"
#include "run/progress.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
// Stays null until RunWindowSuites sets it, so Windows() may only be called from inside the
// running suites.
QtWindowSystem* windows = nullptr;
}

QtWindowSystem& Windows() {
    return *windows;
}

// Call this before the code that opens the modal window, because opening it blocks until it
// closes. The timer has qApp as its parent, so it lives on even if no modal ever shows.
void WhenModalShown(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        // Stopping before `act` keeps `act` to one run, even when it waits in a nested event loop
        // during which the timer would fire again.
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(10);
}

bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QImage SaveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(TASKLANE_SCREENSHOT_DIR);
    const QImage picture = widget->grab().toImage();
    picture.save(QString(TASKLANE_SCREENSHOT_DIR) + "/" + name + ".png");
    return picture;
}

// What a file manager's drop delivers: the pointer entering, moving, and the files let go.
void dropUrls(QWidget* target, const QList<QUrl>& urls) {
    // The events are sent synchronously, so the MIME data on the stack outlives all three. A
    // failed ASSERT ends only this helper; the failure is still recorded on the test.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint middle(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

int RunWindowSuites(int argc, char** argv, const char* platform) {
    ::setenv("QT_QPA_PLATFORM", platform, 1);
    ::testing::InitGoogleTest(&argc, argv);
    const auto system = std::make_unique<QtWindowSystem>(argc, argv, ThisProgram());
    windows = system.get();
    Messages = &windows->messages();
    ProgressForm = &windows->progress();
    Pump = &windows->pump();
    return RUN_ALL_TESTS();
}
