#include "gui/qtmessages.h"

#include <QMessageBox>

namespace {

void showBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, "Tasklane", QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("MessageBox");
    // File names may hold '<' or '&': never read them as markup.
    box.setTextFormat(Qt::PlainText);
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
