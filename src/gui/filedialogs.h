#pragma once
#include <QString>

class QWidget;

// The file dialogs of the editor. A test gives the next chosen name instead of a person; an
// empty name then stands for a cancelled dialog.
namespace FileDialogs {

inline const QString ScriptFilter = QStringLiteral("Tasklane files (*.tln);;All files (*)");

void setNextFileName(const QString& name);

// An existing file, hidden files shown; empty when cancelled.
QString openFileName(QWidget* parent, const QString& folder, const QString& filter);
// A name to save under, with no question before replacing a file; empty when cancelled.
QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                     const QString& proposedName = {});

} // namespace FileDialogs
