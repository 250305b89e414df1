// A desktop notification service for the tests: owns org.freedesktop.Notifications on the
// session bus and writes each notification it is given to a log file, one block per notification:
//   notify <number>
//   app <app name>
//   summary <summary>
//   body <body, line ends as "\n">
//   actions <key>=<label>, ... (nothing after "actions" for none)
// and "closed <number>" when a client closes one. Prints "ready" once the name is its own.
// Arguments: <log file> [<answer file>]. With an answer file, once that file appears the service
// emits what it says for the last notification: "action <key>" (ActionInvoked) or "close"
// (NotificationClosed, dismissed by the user).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString Path = "/org/freedesktop/Notifications";
const QString Interface = "org.freedesktop.Notifications";

class Listener final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    Listener(QString log, QString answer) : log_(std::move(log)), answer_(std::move(answer)) {
        if (!answer_.isEmpty()) {
            connect(&poll_, &QTimer::timeout, this, &Listener::answerWhenAsked);
            poll_.start(50);
        }
    }

  public slots:
    QStringList GetCapabilities() { return {"body", "actions"}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = "tasklane tests";
        version = "1";
        protocolVersion = "1.2";
        return "tl_notifylistener";
    }
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        QStringList pairs;
        for (qsizetype i = 0; i + 1 < actions.size(); i += 2) {
            pairs.append(actions[i] + "=" + actions[i + 1]);
        }
        write(QString("notify %1\napp %2\nsummary %3\nbody %4\nactions%5\n")
                  .arg(++last_)
                  .arg(app, summary, QString(body).replace("\n", "\\n"),
                       pairs.isEmpty() ? QString() : " " + pairs.join(", ")));
        return last_;
    }
    void CloseNotification(uint id) {
        write(QString("closed %1\n").arg(id));
        emitSignal("NotificationClosed", {id, 3u});
    }

  private:
    void write(const QString& text) {
        QFile file(log_);
        if (file.open(QIODevice::Append)) {
            file.write(text.toUtf8());
        }
    }
    void emitSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(Path, Interface, name);
        signal.setArguments(arguments);
        QDBusConnection::sessionBus().send(signal);
    }
    void answerWhenAsked() {
        QFile file(answer_);
        if (last_ == 0 || !file.open(QIODevice::ReadOnly)) {
            return;
        }
        poll_.stop();
        const QString answer = QString::fromUtf8(file.readAll()).trimmed();
        if (answer.startsWith("action ")) {
            emitSignal("ActionInvoked", {last_, answer.mid(7)});
        } else if (answer == "close") {
            emitSignal("NotificationClosed", {last_, 2u});
        }
    }

    QString log_, answer_;
    uint last_ = 0;
    QTimer poll_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tl_notifylistener <log file> [<answer file>]\n");
        return 2;
    }
    Listener listener(arguments[1], arguments.value(2));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(Path, &listener, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "tl_notifylistener: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "tl_notifylistener.moc"
