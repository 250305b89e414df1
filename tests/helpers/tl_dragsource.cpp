// A small window that another X client's pointer can drag files from: pressing the left button in
// it and moving starts a drag of the files named on the command line (text/uri-list, copy).
// Prints "shown" once its window is on the screen, "over: <action>" whenever the window under the
// pointer changes its answer to the drag, and "drop: <action>" when the drag ends; the action is
// what the drop target agreed to: "copy", or "ignore" for none.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

const char* actionName(Qt::DropAction action) {
    return action == Qt::CopyAction ? "copy" : "ignore";
}

class DragSource final : public QWidget {
  public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle("tl_dragsource");
        setGeometry(0, 0, 200, 100);
        setFixedSize(200, 100);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x30, 0x80, 0xc0));
        setPalette(colours);
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        std::printf("shown\n");
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            pressedAt_ = event->position().toPoint();
            pressed_ = true;
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance()) {
            return;
        }
        pressed_ = false;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("over: %s\n", actionName(action));
            std::fflush(stdout);
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("drop: %s\n", actionName(done));
        std::fflush(stdout);
    }

  private:
    QList<QUrl> urls_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) {
        // As a file manager offers a name: its bytes on disk, percent-encoded, whatever they are.
        urls.append(QUrl::fromEncoded("file://" + QByteArray(argv[i]).toPercentEncoding("/")));
    }
    DragSource window(urls);
    window.show();
    return QApplication::exec();
}
