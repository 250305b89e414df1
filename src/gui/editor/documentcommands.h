#pragma once
#include <QObject>
#include <QString>

#include <string>
#include <vector>

class BatchDocument;
class BatchUndo;
class ModifiedState;
class QMenu;
class Tf1;

// The main window's commands on the document as a whole: New, Open, the recent files, Save and
// its variants, and the question before changes are dropped.
class DocumentCommands final : public QObject {
  public:
    DocumentCommands(Tf1& window, BatchDocument& document, BatchUndo& undo, ModifiedState& modified,
                     QMenu& recentFiles);

    void newBatch();
    void open();
    void openRecent(const std::string& path);
    // Loads CurrentFile; on success the first row is selected and the list takes the focus.
    void load();
    void save();
    void saveAs();
    void saveToDesktop();
    void saveToStartup();

    // Puts the path at the top of "Recent files" (at most 9, none twice).
    void addRecentFile(const std::string& path);
    // The paths of "Recent files", top first.
    std::vector<std::string> recentFiles() const;

  private:
    // The question before changes are dropped; false when the user cancels.
    bool askToSave();
    // Where the file dialogs start: the current script's folder, else the program's.
    QString scriptFolder() const;
    void saveIntoFolder(const std::string& folder);
    void setCurrentFile(const std::string& path);
    const std::string& currentFile() const;

    Tf1& window_;
    BatchDocument& document_;
    BatchUndo& undo_;
    ModifiedState& modified_;
    QMenu& recentFiles_;
};
