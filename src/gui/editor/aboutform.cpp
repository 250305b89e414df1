#include "gui/editor/aboutform.h"

#include "common/utilities.h"
#include "gui/editor/weblinks.h"
#include "gui/program.h"
#include "settings/config.h"
#include "settings/versioninfo.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>

#include <string>

TAboutForm* AboutForm = nullptr;

namespace {

// A text over the picture: transparent, sized to its text.
QLabel* textLabel(QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     Qt::black); // the picture is light there, whatever the theme
    label->setPalette(palette);
    label->move(left, top);
    return label;
}

// A link over the picture: underlined, navy, with the hand pointer.
QLabel* linkLabel(QWidget* parent, const char* name, int left, int top, const QString& text) {
    QLabel* label = textLabel(parent, name, left, top);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setText(text);
    label->adjustSize();
    return label;
}

// An empty area of the picture that reacts to clicks.
QLabel* clickArea(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

bool isLeftClick(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = static_cast<QWidget*>(watched);
    // Released over the label it was pressed on, as a click is.
    return mouse->button() == Qt::LeftButton &&
           widget->rect().contains(mouse->position().toPoint());
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent)
    // On top, so that a run's progress window, which stays on top, cannot cover it.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    // The pictures live in the static window library, where nothing else pulls them in.
    Q_INIT_RESOURCE(tasklane);
    setObjectName("AboutForm");
    setWindowTitle("Tasklane");
    setFixedSize(ClientWidth, ClientHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, ClientWidth, ClientHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(":/about.png"));

    // The click areas first, so the texts stay on top where they overlap.
    Label1 = clickArea(this, "Label1", QRect(299, 269, 109, 36));
    Label2 = clickArea(this, "Label2", QRect(288, 269, 11, 13));
    Label3 = clickArea(this, "Label3", QRect(293, 282, 6, 21));
    Label7 = clickArea(this, "Label7", QRect(402, 389, 94, 36));
    Label9 = clickArea(this, "Label9", QRect(396, 389, 6, 28));

    Label4 = textLabel(this, "Label4", 208, 168);
    Label6 = textLabel(this, "Label6", 208, 194);
    Label5 = linkLabel(this, "Label5", 208, 229, "Donate");
    Label5->setToolTip(DonateUsdUrl);
    Label12 = linkLabel(this, "Label12", 208, 264, HomePageUrl);

    for (QLabel* label : {Label5, Label12, Label1, Label2, Label3, Label7, Label9}) {
        label->installEventFilter(this);
    }
}

TAboutForm::~TAboutForm() {
    if (AboutForm == this) {
        AboutForm = nullptr;
    }
}

void TAboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Fresh numbers at every showing: the count grows with every batch run.
void TAboutForm::FormShow() {
    Label4->setText(QString::fromStdString("Build: " + Program().versionInfo.FileVersion));
    Label4->adjustSize();
    Label6->setText(QString::fromStdString("Batchfiles launched so far: " +
                                           std::to_string(Program().config.Count)));
    Label6->adjustSize();

    // Placed by its inside, as the window manager keeps it: Qt places by the frame only once the
    // window has been framed, which set a later showing lower than the first.
    QPoint place;
    if (const QWidget* owner = CentreOn.data()) {
        const QRect inside = owner->window()->geometry();
        place = {inside.x() + (inside.width() - width()) / 2,
                 inside.y() + (inside.height() - height()) / 2};
    } else {
        const TRect area = GetWorkArea();
        place = {area.Left + (area.Right - area.Left - width()) / 2,
                 area.Top + (area.Bottom - area.Top - height()) / 2};
    }
    setGeometry(QRect(place, size()));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (isLeftClick(watched, event)) {
        if (watched == Label5) {
            Label5Click();
        } else if (watched == Label12) {
            Label12Click();
        } else {
            close(); // a click area: hides the window, which stays for the next time
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::Label5Click() {
    OpenWebPage(Label5->toolTip().toUtf8().constData());
}

void TAboutForm::Label12Click() {
    OpenWebPage(HomePageUrl);
}

void help_aboutClick(QWidget* mainWindow) {
    if (AboutForm != nullptr && AboutForm->isVisible()) {
        AboutForm->raise();
        AboutForm->activateWindow();
        return;
    }
    try {
        if (AboutForm == nullptr) {
            AboutForm = new TAboutForm(); // no owner: it lives until the program ends
        }
        AboutForm->CentreOn = mainWindow;
        AboutForm->exec();
    } catch (...) {
        delete AboutForm; // its destructor forgets it; the next click makes a new one
    }
}
