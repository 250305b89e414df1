/*
 * Carries out the window's commands on the whole script, using the document, its undo history and
 * the modified state. A command that would drop the rows does nothing while the window is running
 * and asks about unsaved changes first. Loading or clearing happens inside an undo pause;
 * afterwards the history is cleared and the state marked unmodified, so a load is never an
 * undoable step. Save adds the script extension, writes the file and, only on success, refreshes
 * any autostart entry and the recent files. The recent-files menu is itself the store: each
 * action's data holds its path, top first.
 */
#include "gui/editor/documentcommands.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "common/textlines.h"
#include "gui/editor/batchundo.h"
#include "gui/editor/mainform.h"
#include "gui/editor/modifiedstate.h"
#include "gui/filedialogs.h"
#include "gui/okform.h"
#include "gui/program.h"
#include "gui/textbytes.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "script/batchdocument.h"
#include "script/scriptfile.h"
#include "settings/config.h"
#include "shell/autostart.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int MaximumRecentFiles = 9;

} // namespace

DocumentCommands::DocumentCommands(Tf1& window, BatchDocument& document, BatchUndo& undo,
                                   ModifiedState& modified, QMenu& recentFiles)
    : QObject(&window), window_(window), document_(document), undo_(undo), modified_(modified),
      recentFiles_(recentFiles) {}

const std::string& DocumentCommands::currentFile() const {
    return document_.CurrentFile;
}

void DocumentCommands::setCurrentFile(const std::string& path) {
    document_.CurrentFile = path;
}

bool DocumentCommands::askToSave() {
    // Nothing modified: no question, and the command goes ahead.
    if (!Program().config.Modified) {
        return true;
    }
    switch (isok("Do you want to save changes?")) {
    case AskYes:
        // The command goes on whether or not the save was done.
        save();
        return true;
    case AskNo:
        return true;
    // Any answer other than yes or no stops the calling command.
    default:
        return false;
    }
}

QString DocumentCommands::scriptFolder() const {
    const std::string folder = platform::folderPart(currentFile());
    // The program directory is used when the script has no folder part or that folder does not
    // exist.
    return qtText(!folder.empty() && platform::isDirectory(folder) ? folder : Program().programDir);
}

void DocumentCommands::newBatch() {
    if (window_.isRunning() || !askToSave()) {
        return;
    }
    {
        // Cleared inside a pause so the clear is not recorded; the pause ends at the brace, before
        // undo_.clear forgets the history.
        const auto starting = undo_.pause();
        document_.clear();
    }
    undo_.clear();
    modified_.markUnmodified();
    window_.ClearDisplay();
    setCurrentFile({});
    window_.UpdateCaption();
    window_.UpdateToolbar();
}

void DocumentCommands::open() {
    if (window_.isRunning() || !askToSave()) {
        return;
    }
    const QString name =
        FileDialogs::openFileName(&window_, scriptFolder(), FileDialogs::ScriptFilter);
    if (name.isEmpty()) {
        return;
    }
    // Set before load, which reads CurrentFile.
    setCurrentFile(textBytes(name));
    load();
    // Added to the recent files only if CurrentFile is still non-empty after the load.
    if (!currentFile().empty()) {
        addRecentFile(currentFile());
    }
    window_.UpdateCaption();
    window_.UpdateToolbar();
}

void DocumentCommands::openRecent(const std::string& path) {
    if (window_.isRunning() || !askToSave()) {
        return;
    }
    // The path moves to the top of the recent files before the load is tried.
    addRecentFile(path);
    setCurrentFile(path);
    load();
    window_.UpdateCaption();
    window_.UpdateToolbar();
}

void DocumentCommands::load() {
    {
        const auto loading = undo_.pause();
        document_.LoadBatchFile();
    }
    if (!currentFile().empty()) {
        // A failed load keeps the rows, their history and the modified state.
        undo_.clear();
        modified_.markUnmodified();
    }
    window_.showLoadedRows();
}

void DocumentCommands::save() {
    if (currentFile().empty()) {
        saveAs();
        return;
    }
    // When the extension had to be added, the new name and caption are set before the file is
    // written.
    const std::string named = withScriptExtension(currentFile());
    if (named != currentFile()) {
        setCurrentFile(named);
        window_.UpdateCaption();
    }
    // On failure nothing is marked: the rows stay modified and the recent files unchanged.
    if (document_.SaveBatchFile()) {
        modified_.markUnmodified();
        // A script in the autostart folder runs at log-in through an entry beside it.
        if (IsInAutostartFolder(currentFile())) {
            const ShellResult entry = WriteAutostartEntry(currentFile(), platform::programFile());
            // The error is shown only when a message sink is installed.
            if (!entry.ok && Program().messages != nullptr) {
                Program().messages->showError(entry.error);
            }
        }
        addRecentFile(currentFile());
        window_.UpdateToolbar();
    }
}

void DocumentCommands::saveAs() {
    const QString name =
        FileDialogs::saveFileName(&window_, scriptFolder(), FileDialogs::ScriptFilter);
    if (name.isEmpty()) {
        return;
    }
    // With CurrentFile now set, save writes the file instead of calling saveAs again.
    setCurrentFile(textBytes(name));
    window_.UpdateCaption();
    save();
}

void DocumentCommands::saveIntoFolder(const std::string& folder) {
    const QString name =
        FileDialogs::saveFileName(&window_, qtText(folder), FileDialogs::ScriptFilter,
                                  qtText(platform::filePart(currentFile())));
    if (name.isEmpty()) {
        return;
    }
    setCurrentFile(textBytes(name));
    window_.UpdateCaption();
    save();
}

void DocumentCommands::saveToDesktop() {
    saveIntoFolder(Program().desktopDir);
}

void DocumentCommands::saveToStartup() {
    // A missing startup folder is created first; a failure is swallowed.
    if (!platform::isDirectory(Program().startupDir)) {
        try {
            MakeDirTree(Program().startupDir);
        } catch (const MakeDirError&) {
            // The dialog then asks for an existing folder elsewhere.
        }
    }
    saveIntoFolder(Program().startupDir);
}

void DocumentCommands::addRecentFile(const std::string& path) {
    // The settings file keeps one path a line: a path with a line end would stop it from
    // storing any recent file.
    if (hasLineEnd(path)) {
        return;
    }
    QList<QAction*> entries = recentFiles_.actions();
    // Trimmed from the bottom until fewer than 9 remain, so the insert below leaves at most 9.
    // With 9 entries the last is deleted and the new one makes 9 again; if the deleted one held
    // this path, a new entry is made.
    while (entries.size() >= MaximumRecentFiles) {
        delete entries.takeLast();
    }
    QAction* entry = nullptr;
    for (QAction* candidate : entries) {
        if (platform::samePathText(textBytes(candidate->data().toString()), path)) {
            entry = candidate; // the one nearest the bottom counts
        }
    }
    if (entry == nullptr) {
        // The caption is the plain path: "&" would otherwise mark a shortcut letter.
        entry = new QAction(QString(qtText(path)).replace('&', "&&"), &recentFiles_);
        entry->setData(qtText(path));
        // The action's data holds the path, so the slot opens what the entry stands for when
        // triggered.
        connect(entry, &QAction::triggered, this,
                [this, entry] { openRecent(textBytes(entry->data().toString())); });
    } else {
        // An existing entry is taken out and put back at the top, so no path appears twice.
        recentFiles_.removeAction(entry);
    }
    QList<QAction*> remaining = recentFiles_.actions();
    // Inserting in front of the first action makes it the top; an empty menu gets it appended.
    recentFiles_.insertAction(remaining.isEmpty() ? nullptr : remaining.first(), entry);
    // The menu is disabled while running, as the commands it triggers do nothing then.
    recentFiles_.setEnabled(!window_.isRunning());
}

std::vector<std::string> DocumentCommands::recentFiles() const {
    std::vector<std::string> paths;
    for (const QAction* entry : recentFiles_.actions()) {
        // Menu order, so the first path is the top entry.
        paths.push_back(textBytes(entry->data().toString()));
    }
    return paths;
}
