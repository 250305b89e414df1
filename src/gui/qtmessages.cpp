#include "gui/qtmessages.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// The room the window manager's title bar takes beside the title: icon, buttons, margins.
constexpr int TitleBarExtras = 200;

// A box sizes itself to its text, which can leave a short message's title cut to "Tas…ne";
// a spacer across its grid keeps it as wide as the title needs.
void keepTitleRoom(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void showBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, "Tasklane", QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("MessageBox");
    // File names may hold '<' or '&': never read them as markup.
    box.setTextFormat(Qt::PlainText);
    keepTitleRoom(box);
    box.exec();
}

} // namespace

void QtMessages::showError(const std::string& text) {
    showBox(QMessageBox::Critical, text);
}

void QtMessages::showInformation(const std::string& text) {
    showBox(QMessageBox::Information, text);
}

void QtMessages::showPlain(const std::string& text) {
    showBox(QMessageBox::NoIcon, text);
}
