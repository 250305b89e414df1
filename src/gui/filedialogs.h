#pragma once
#include <QString>

class QWidget;

// The file dialogs of the editor. A test gives the next chosen name instead of a person; an
// empty name then stands for a cancelled dialog.
namespace FileDialogs {

inline const QString ScriptFilter = QStringLiteral("Tasklane files (*.tln);;All files (*)");
// Programs this user may run (and folders, to walk into), or everything.
inline const QString ProgramFilter = QStringLiteral("Executable files (*);;All files (*)");

void setNextFileName(const QString& name);

// What the last dialog was asked to show, for tests: its kind, title, start folder and filter.
struct Request {
    enum class Kind { None, Open, Save, Folder } kind = Kind::None;
    QString title, folder, filter;
};
Request lastRequest();

// An existing file, hidden files shown; empty when cancelled.
QString openFileName(QWidget* parent, const QString& folder, const QString& filter);
// A name to save under, with no question before replacing a file; empty when cancelled. A name
// in a folder that does not exist is refused and the dialog stays open.
QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                     const QString& proposedName = {});

// A folder, starting in `folder`; empty when cancelled.
QString folderName(QWidget* parent, const QString& title, const QString& folder);

} // namespace FileDialogs
