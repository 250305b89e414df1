#include "gui/qtpump.h"

#include "gui/waitnotifier.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// A stop can also come from outside the event loop (Ctrl+C in the terminal), which wakes no
// event; it is noticed within this time.
constexpr int StopCheckIntervalMs = 100;

} // namespace

void QtPump::processPendingEvents() {
    QCoreApplication::processEvents();
}

bool QtPump::waitSignalled(const platform::Waitable& what, const std::function<bool()>& stop) {
    if (!what.valid() || stop()) {
        return false;
    }
    bool signalled = false;
    QEventLoop loop;
    const auto notifier = notifyWhenSignalled(what, [&] {
        signalled = true;
        loop.quit();
    });
    const auto quitOnStop = [&] {
        if (stop()) {
            loop.quit();
        }
    };
    // Checked each time the loop has handled its events and is about to sleep, so a click on the
    // stop button ends the wait at once.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, quitOnStop);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, quitOnStop);
    stopCheck.start(StopCheckIntervalMs);
    loop.exec();
    return signalled;
}
