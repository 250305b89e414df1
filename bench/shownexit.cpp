// Loaded into a Qt program with LD_PRELOAD, ends it (exit code 0) as soon as its first window has
// been painted and handed to the display, so "start to window shown" is the run time of the
// process, measured the same way for the editor and for its reference.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdlib>

namespace {

// Sees the first paint of any widget. A window's widgets are painted and the result handed to
// the display in one pass; a zero timer runs once that pass is over.
class FirstPaintWatch final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

// Runs as the application object is made.
void watchFirstPaint() {
    QCoreApplication::instance()->installEventFilter(
        new FirstPaintWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
