#include "gui/filedialogs.h"

#include <QFileDialog>

#include <optional>

namespace {

std::optional<QString> nextFileName;

std::optional<QString> takeNextFileName() {
    std::optional<QString> name;
    name.swap(nextFileName);
    return name;
}

QString run(QFileDialog& dialog) {
    if (auto given = takeNextFileName()) {
        return *given;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

} // namespace

namespace FileDialogs {

void setNextFileName(const QString& name) {
    nextFileName = name;
}

QString openFileName(QWidget* parent, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setObjectName("od1");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    return run(dialog);
}

QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                     const QString& proposedName) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setObjectName("sd1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposedName.isEmpty()) {
        dialog.selectFile(proposedName);
    }
    return run(dialog);
}

} // namespace FileDialogs
