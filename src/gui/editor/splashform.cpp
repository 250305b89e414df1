/*
 * Builds the start-up splash window from a resource picture. The global SplashForm pointer names
 * the window while start-up has one, and the destructor clears it only when it names this window.
 */
#include "gui/editor/splashform.h"

#include <QLabel>
#include <QPixmap>

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The pictures live in the static window library, where nothing else pulls them in.
    Q_INIT_RESOURCE(tasklane);
    setObjectName("SplashForm");
    setWindowTitle("Tasklane, loading ...");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);
    setAutoFillBackground(true);

    // The label and the window both take the picture's size, so the picture fills the window
    // exactly.
    const QPixmap picture(":/splash.png");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
}

TSplashForm::~TSplashForm() {
    // A splash window that the global does not name leaves the global as it is, so another current
    // splash stays reachable.
    if (SplashForm == this) {
        SplashForm = nullptr;
    }
}
