#include "gui/editor/donateform.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "gui/editor/weblinks.h"
#include "gui/program.h"
#include "settings/config.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <exception>

TDonateForm* DonateForm = nullptr;
std::function<EditorPlace()> DonateEditorPlace;

namespace {

QPushButton* donateButton(QWidget* parent, const char* name, const char* caption, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 82, 113, 27);
    return button;
}

QRadioButton* choice(QWidget* parent, const char* name, const char* caption, int top) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->move(109, top);
    button->adjustSize();
    return button;
}

} // namespace

TDonateForm::TDonateForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    // The pictures live in the static window library, where nothing else pulls them in.
    Q_INIT_RESOURCE(tasklane);
    setObjectName("DonateForm");
    setWindowTitle("Tasklane");
    setAttribute(Qt::WA_DeleteOnClose); // shown once per run: nothing to keep once closed
    // Tahoma where it is installed; elsewhere a narrow face of about its width.
    QFont face = font();
    face.setFamilies({"Tahoma", "DejaVu Sans Condensed"});
    face.setPointSize(8);
    setFont(face);
    setFixedSize(ClientWidth, ClientHeight);

    lb100days = new QLabel("You have been using Tasklane for more than 100 days!", this);
    lb100days->setObjectName("lb100days");
    QFont heading = face;
    heading.setBold(true);
    heading.setPixelSize(12);
    lb100days->setFont(heading);
    lb100days->move(19, 8);
    lb100days->adjustSize();

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(17, 33, 65, 34);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(":/paymentlogo.png"));
    Image1->setCursor(Qt::PointingHandCursor); // the hand while over it, the default elsewhere
    Image1->installEventFilter(this);

    lbConsider = new QLabel(QString("Please consider a donation through ") + PaymentServiceName +
                                " to support Tasklane development. This way you help to "
                                "improve it in the future!",
                            this);
    lbConsider->setObjectName("lbConsider");
    lbConsider->setWordWrap(true);
    lbConsider->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbConsider->setGeometry(90, 34, 347, 36);

    btDonateGBP = donateButton(this, "btDonateGBP", "Donate (GBP)", 17);
    btDonateUSD = donateButton(this, "btDonateUSD", "Donate (USD)", 164);
    btDonateEuro = donateButton(this, "btDonateEuro", "Donate (EURO)", 312);
    connect(btDonateGBP, &QPushButton::clicked, this, &TDonateForm::btDonateGBPClick);
    connect(btDonateUSD, &QPushButton::clicked, this, &TDonateForm::btDonateUSDClick);
    connect(btDonateEuro, &QPushButton::clicked, this, &TDonateForm::btDonateEuroClick);

    // Siblings, so exactly one of them is ticked.
    rbReminder = choice(this, "rbReminder", "Reminder me in another 100 days.", 130);
    JvRadioButton3 = choice(this, "JvRadioButton3", "I have already donated.", 158);
    JvRadioButton2 =
        choice(this, "JvRadioButton2", "Do not bother me with donation requests anymore.", 187);
    rbReminder->setChecked(true);
}

TDonateForm::~TDonateForm() {
    if (DonateForm == this) {
        DonateForm = nullptr;
    }
}

// In the middle of the screen, whatever the main window's place.
void TDonateForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TDonateForm::closeEvent(QCloseEvent* event) {
    if (isVisible()) { // a reminder the user has seen, closed once
        FormClose();
    }
    event->accept();
}

// Either "already donated" or "do not bother" ends the reminders for good; the count moves the
// next one 100 days further. Saved at once, so a crash later in the run cannot bring it back.
void TDonateForm::FormClose() {
    Program().config.DonationDoNotBother = !rbReminder->isChecked();
    Program().config.DonationShownCount = Program().config.DonationShownCount + 1;
    Reg_SaveConfig(DonateEditorPlace ? DonateEditorPlace() : EditorPlace{});
}

bool TDonateForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Image1->rect().contains(mouse->position().toPoint())) {
            btDonateUSDClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDonateForm::btDonateGBPClick() {
    OpenWebPage(DonateGbpUrl);
}

void TDonateForm::btDonateUSDClick() {
    OpenWebPage(DonateUsdUrl);
}

void TDonateForm::btDonateEuroClick() {
    OpenWebPage(DonateEurUrl);
}

void ShowDonateForm() {
    try {
        if (DonateForm == nullptr) {
            DonateForm = new TDonateForm(); // no owner: the main window stays free to use
        }
        DonateForm->show();
        DonateForm->raise();
        DonateForm->activateWindow();
    } catch (const std::exception& error) {
        delete DonateForm; // its destructor forgets it
        if (Program().messages != nullptr) {
            Program().messages->showPlain(error.what());
        }
    }
}
