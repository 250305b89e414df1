/*
 * Watches the waitable's descriptor for reading with a QSocketNotifier; the connection's context
 * is the notifier itself, so destroying the returned object ends the calls.
 */
#include "gui/waitnotifier.h"

#include <QSocketNotifier>

std::unique_ptr<QObject> notifyWhenSignalled(const platform::Waitable& what,
                                             std::function<void()> signalled) {
    auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(what.systemObject()),
                                                      QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [signalled = std::move(signalled)] { signalled(); });
    return notifier;
}
