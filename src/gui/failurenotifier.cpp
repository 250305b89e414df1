#include "gui/failurenotifier.h"

#include "gui/editor/historyform.h"
#include "gui/program.h"
#include "gui/toolkitplatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <memory>
#include <utility>

namespace {

const QString Service = "org.freedesktop.Notifications";
const QString Path = "/org/freedesktop/Notifications";
const QString Interface = "org.freedesktop.Notifications";
const QString DefaultAction = "default"; // the service's click on the notice itself

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QDBusMessage callService(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, NoticeCallTimeoutMs);
}

} // namespace

FailureNotifier::FailureNotifier(FailureNotice notice, bool windows)
    : notice_(std::move(notice)), offersAction_(windows && !notice_.started.empty()) {
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, &FailureNotifier::finished);
    // The bus's end reaches a connection only as its loss, which Qt does not signal.
    connect(&busCheck_, &QTimer::timeout, this, [this] {
        if (!QDBusConnection::sessionBus().isConnected()) {
            answerCannotCome();
        }
    });
}

bool FailureNotifier::serviceTakesMarkup() const {
    const QDBusMessage reply = callService("GetCapabilities", {});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains("body-markup");
}

bool FailureNotifier::send() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // Listened to before the notice exists, so an answer that comes at once is not missed; from
    // whichever connection holds the service's name, and told apart by the notice's number.
    bus.connect(QString(), Path, Interface, "ActionInvoked", this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(QString(), Path, Interface, "NotificationClosed", this,
                SLOT(notificationClosed(uint, uint)));
    // A service that reads markup in the body would take a "<" or "&" of a file name for it.
    QString body = text(notice_.body);
    if (serviceTakesMarkup()) {
        body = body.toHtmlEscaped();
    }
    QStringList actions;
    if (offersAction_) {
        actions << DefaultAction << "Show the run in the history";
    }
    const QVariantMap hints{{"desktop-entry", QString("tasklane")},
                            {"urgency", QVariant::fromValue<uchar>(1)}};
    QVariantList arguments;
    arguments << QString("Tasklane") << 0u << QString("tasklane") << text(notice_.summary) << body
              << actions << hints << -1;
    const QDBusMessage reply = callService("Notify", arguments);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    id_ = reply.arguments().first().toUInt();
    // The service that took the notice is the one that answers it; its name's next owner (a
    // service started again) knows nothing of it.
    auto* watcher =
        new QDBusServiceWatcher(Service, bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &FailureNotifier::answerCannotCome);
    bound_.start(NoticeWaitMs);
    busCheck_.start(NoticeBusCheckMs);
    return true;
}

void FailureNotifier::answerCannotCome() {
    if (!opened_) {
        emit finished();
    }
}

void FailureNotifier::actionInvoked(uint id, const QString& key) {
    if (id != id_ || opened_ || !offersAction_ || key != DefaultAction) {
        return;
    }
    opened_ = true;
    bound_.stop();
    busCheck_.stop();
    callService("CloseNotification", {id_});
    openHistoryAtRun();
}

void FailureNotifier::notificationClosed(uint id, uint) {
    if (id == id_ && !opened_) {
        emit finished();
    }
}

// The program then ends when the window is closed, as the last window of the application.
void FailureNotifier::openHistoryAtRun() {
    auto* form = new THistoryForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->showHistory(HistoryFilePath());
    form->chooseRun([this](const HistoryRecord& record) { return IsNoticedRun(notice_, record); });
    form->show();
    form->raise();
    form->activateWindow();
}

int RunFailureNotifier(int& argc, char** argv, const ProgramContext& program,
                       const FailureNotice& notice) {
    UseProgram(program);
    // Without a display the notice is still sent (a service may show it elsewhere), but no
    // window can open from it.
    const bool windows = ToolkitPlatformCanStart();
    const std::unique_ptr<QCoreApplication> application =
        windows ? std::make_unique<QApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("Tasklane");
    FailureNotifier notifier(notice, windows);
    if (!notifier.send()) {
        return 0;
    }
    QObject::connect(&notifier, &FailureNotifier::finished, application.get(),
                     &QCoreApplication::quit);
    QCoreApplication::exec();
    return 0;
}
