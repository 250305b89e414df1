/*
 * Wraps Qt's file dialogs for choosing a file to open, a name to save under and a folder. Each
 * entry point first records its request for lastRequest, then builds a QFileDialog and passes it
 * to run. run returns a name queued by setNextFileName without showing the dialog. Otherwise it
 * returns the first selected file after an accepted exec, or an empty string. The save dialog
 * refuses names in missing folders. The open dialog with ProgramFilter narrows its listing to
 * executables through a proxy model.
 */
#include "gui/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include <optional>

namespace {

// Holds at most one queued answer; taking it empties it, so each set name serves exactly one
// dialog.
std::optional<QString> nextFileName;

// A save dialog that requires the chosen file's folder to exist: a name in a folder that is not
// there is refused and the dialog stays open, so the save cannot fail for it afterwards.
class ExistingFolderSaveDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // A chosen folder itself goes straight to the base accept. Only a file name whose parent
    // folder is missing is stopped, with a warning, and the early return keeps the dialog open.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.first()).isDir()) {
            const QString folder = QFileInfo(chosen.first()).absolutePath();
            if (!QFileInfo(folder).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nThe folder does not exist. Choose an "
                                                    "existing folder.")
                                         .arg(QDir::toNativeSeparators(folder)));
                return;
            }
        }
        QFileDialog::accept();
    }
};
// Set by remember on every dialog call before a queued name is taken, so the request is recorded
// even when no dialog is shown.
FileDialogs::Request last;

// Under "Executable files" only what this user may run is listed, with folders to walk into;
// a glob cannot tell, the permission bits can.
class ExecutableFilter final : public QSortFilterProxyModel {
  public:
    explicit ExecutableFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
    // invalidateFilter makes the proxy run filterAcceptsRow again over its rows, so a change of
    // filter updates the listing at once.
    void setActive(bool active) {
        active_ = active;
        invalidateFilter();
    }

  protected:
    // A source that is not a file system model has no permission bits to read, so every row is
    // kept.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!active_) {
            return true;
        }
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        // For example, a script with execute permission is listed and a plain text file is not;
        // folders stay listed so the user can walk into them.
        return info.isDir() || info.isExecutable();
    }

  private:
    bool active_ = true;
};

void remember(FileDialogs::Request::Kind kind, const QString& title, const QString& folder,
              const QString& filter) {
    last = {kind, title, folder, filter};
}

// The swap leaves nextFileName empty and returns what it held, which may be nothing.
std::optional<QString> takeNextFileName() {
    std::optional<QString> name;
    name.swap(nextFileName);
    return name;
}

// A queued name, even an empty one, is returned without exec, so no dialog appears while a name is
// queued; an empty name then reads as a cancel.
QString run(QFileDialog& dialog) {
    if (auto given = takeNextFileName()) {
        return *given;
    }
    // A rejected dialog and an empty selection both give an empty string.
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

Request lastRequest() {
    return last;
}

QString openFileName(QWidget* parent, const QString& folder, const QString& filter) {
    remember(Request::Kind::Open, {}, folder, filter);
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setObjectName("od1");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Hidden is added to the dialog's current filter flags, so hidden files are listed along with
    // the usual entries.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    // The comparison is against the whole filter string, so only exactly ProgramFilter gets the
    // executable listing. The proxy needs Qt's own dialog, so the native dialog is switched off.
    if (filter == ProgramFilter) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* executables = new ExecutableFilter(&dialog);
        dialog.setProxyModel(executables);
        QObject::connect(&dialog, &QFileDialog::filterSelected, executables,
                         [executables](const QString& chosen) {
                             // The proxy starts active, matching ProgramFilter's first entry;
                             // choosing an entry beginning with "Executable" keeps it on, and any
                             // other entry switches it off.
                             executables->setActive(chosen.startsWith("Executable"));
                         });
    }
    return run(dialog);
}

QString folderName(QWidget* parent, const QString& title, const QString& folder) {
    remember(Request::Kind::Folder, title, folder, {});
    QFileDialog dialog(parent, title, folder);
    dialog.setObjectName("fb1");
    dialog.setFileMode(QFileDialog::Directory);
    // Together with Directory mode, this lists and returns folders only.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                     const QString& proposedName) {
    remember(Request::Kind::Save, {}, folder, filter);
    ExistingFolderSaveDialog dialog(parent, QString(), folder, filter);
    // The folder check needs the dialog's own accept, which a desktop's native dialog bypasses.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName("sd1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing file returns its name with no confirmation question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An empty proposed name leaves the name field as the dialog starts it.
    if (!proposedName.isEmpty()) {
        dialog.selectFile(proposedName);
    }
    return run(dialog);
}

} // namespace FileDialogs
