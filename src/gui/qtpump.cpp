#include "gui/qtpump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// A stop can also come from outside the event loop (Ctrl+C in the terminal), which wakes no
// event; it is noticed within this time.
constexpr int StopCheckIntervalMs = 100;

} // namespace

void QtPump::processPendingEvents() {
    QCoreApplication::processEvents();
}

bool QtPump::waitReadable(int fd, const std::function<bool()>& stop) {
    if (stop()) {
        return false;
    }
    bool readable = false;
    QEventLoop loop;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        readable = true;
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
    return readable;
}
