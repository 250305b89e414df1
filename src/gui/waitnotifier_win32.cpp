/*
 * Watches the waitable's handle with a QWinEventNotifier; the callback moves into a connection
 * whose context is the notifier, so destroying the returned notifier ends it.
 */
#include "gui/waitnotifier.h"

#include <QWinEventNotifier>

std::unique_ptr<QObject> notifyWhenSignalled(const platform::Waitable& what,
                                             std::function<void()> signalled) {
    auto notifier =
        std::make_unique<QWinEventNotifier>(reinterpret_cast<Qt::HANDLE>(what.systemObject()));
    QObject::connect(notifier.get(), &QWinEventNotifier::activated, notifier.get(),
                     [signalled = std::move(signalled)] { signalled(); });
    return notifier;
}
