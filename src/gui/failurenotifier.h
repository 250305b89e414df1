#pragma once
#include "run/failurenotice.h"

#include <QObject>
#include <QTimer>

struct ProgramContext;

// Shows a failure notice through the desktop's notification service (the freedesktop interface
// on the session bus) and waits for the user's answer: its action opens the run history window at
// the run, and the notice's closing ends the wait. The wait is bounded (NoticeWaitMs), so a
// service that never answers leaves no process behind; it also ends when the notice can no longer
// be answered: the service left the bus (its notices go with it) or the bus itself ended (the
// session did).
class FailureNotifier final : public QObject {
    Q_OBJECT
  public:
    // Without windows (no display) the notice offers no action.
    FailureNotifier(FailureNotice notice, bool windows);

    // Hands the notice to the service; false when none took it (no bus, no service, no answer
    // within NoticeCallTimeoutMs).
    bool send();

  signals:
    // Nothing more to wait for, before the notice's action: it was closed, the time is up, or
    // the service or the bus is gone.
    void finished();

  private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);
    void answerCannotCome();

  private:
    bool serviceTakesMarkup() const;
    void openHistoryAtRun();

    FailureNotice notice_;
    bool offersAction_;
    uint id_ = 0;
    bool opened_ = false;
    QTimer bound_;
    QTimer busCheck_;
};

// How long a service may take to answer a call.
inline constexpr int NoticeCallTimeoutMs = 3000;
// How long the helper waits for the notice's action or closing.
inline constexpr int NoticeWaitMs = 60 * 60 * 1000;
// How often the helper looks whether its session bus is still there while it waits.
inline constexpr int NoticeBusCheckMs = 1000;

// The notice helper's whole life (see NoticeSwitch): sends the notice, waits, and runs the history
// window when the action opens it. The exit code, 0.
int RunFailureNotifier(int& argc, char** argv, const ProgramContext& program,
                       const FailureNotice& notice);
