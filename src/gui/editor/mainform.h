#pragma once
#include "common/utilities.h"
#include "script/batchdocument.h"
#include "settings/registry.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class BatchListView;
class BatchModel;
class BatchUndo;
class DocumentCommands;
class EditPanel;
class ModifiedState;
class QAction;
class QFrame;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class RunCommands;

// Where a window of this size goes when centred on the work area (only its right and bottom
// edges count, integer division).
QPoint CenteredPlace(const TRect& workArea, QSize size);
// The window's place moved back onto the work area, checked once in the order left, top, right,
// bottom, so a window larger than the area may end with a negative left or top.
QPoint BoundedPlace(const TRect& workArea, const QRect& bounds);

// The main window: the batch as the list "l1", the edit panel that mirrors its selected row, the
// toolbar and the menus. Its widgets are found by their object names.
class THistoryForm;

class Tf1 final : public QMainWindow, private BatchObserver {
    Q_OBJECT
  public:
    // Design size of the window, and the smallest size it can be made.
    static constexpr int DesignWidth = 677;
    static constexpr int DesignHeight = 495;
    static constexpr int SmallestWidth = 586;
    static constexpr int SmallestHeight = 330;

    explicit Tf1(QWidget* parent = nullptr);
    ~Tf1() override;

    BatchDocument& document() { return document_; }
    const std::string& CurrentFile() const { return document_.CurrentFile; }
    void setCurrentFile(const std::string& path) { document_.CurrentFile = path; }

    // The row whose fields the edit panel shows; -1 when none is selected.
    int selectedRow() const;
    // Selects the row and makes it the focused row; -1 clears the selection.
    void selectRow(int row);

    // ---- operations other parts of the editor call ----
    void ClearDisplay();
    void UpdateToolbar();
    void UpdateCaption();
    void MoveItem(int Source, int Target, bool SelectTarget);
    // Both place the window by its frame (title bar and borders included), as the stored
    // settings count it.
    void CenterMainForm(const TRect& workArea);
    void SetFormBounds(const TRect& workArea);
    // Gives the framed window this place and outer size.
    void setFrameBounds(const QRect& frame);
    // Loads CurrentFile; on success the first row is selected and the list takes the focus.
    void LoadBatchFile();
    // After a load: the first row selected and the list given the keyboard, when there is one.
    void showLoadedRows();
    // True while a run started from this window is under way.
    bool isRunning() const;
    // Puts the path at the top of "Recent files" (at most 9, none twice).
    void mu_AddFile(const std::string& path);
    // The paths of "Recent files", top first.
    std::vector<std::string> recentFiles() const;
    // Ticks the four "Show" entries as the settings stand.
    void UpdateSettingsMenu();
    // Shows the toolbar or hides it, as the settings stand.
    void showToolbarAsSet();
    // Starts the donation reminder, shown once 2000 ms later.
    void startDonateReminder();
    // The window's place, column widths and recent files, as the settings store them.
    EditorPlace editorPlace() const;
    // Column widths stored in the settings, the current ones where none is stored.
    void restoreColumnWidths();
    // Opens a help page ("" for the contents) in the browser; nothing when it is not there.
    void openHelpPage(const std::string& topic);
    // Help > Run history: the recorded runs, read afresh.
    void showRunHistory();
    // True from the first close request on, until a question about it is cancelled.
    bool InCloseQuery = false;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The window manager frames the window only once it is shown: the outer size and the last
    // placement asked for before then are made good as soon as the frame is known.
    void followFrame();
    void placeByFrame(std::function<void()> place);
    QSize unframedSize_;
    std::function<void()> unframedPlacement_;
    THistoryForm* historyForm_ = nullptr;

    void createActions();
    void connectActions();
    void createMenus();
    void createToolbar();
    void createList();
    QAction* action(const char* name, const QString& text, const QKeySequence& shortcut = {});
    QToolButton* toolButton(const char* name, const QString& text, const QIcon& icon);

    // ---- handlers ----
    void main_fileClick();
    void main_editClick();
    void PopupMenu1Popup();
    void settings_1Click();
    void settings_2Click();
    void settings_3Click();
    void settings_4Click();
    void file_registerClick();
    void edit_addClick();
    // Take back the last change of the batch, or make it again.
    void edit_undoClick();
    void edit_redoClick();
    // Cut (removes the row) and Copy share the handler; `removes` tells them apart.
    void edit_cutClick(bool removes);
    void edit_pasteClick();
    void edit_deleteClick();
    void edit_deleteallClick();
    void shortcut_upClick();
    void shortcut_downClick();
    // Files and addresses dropped onto the window from another program.
    void drop1Drop(const QList<QUrl>& urls);

    // Menu entries follow the state at once, so a shortcut acts exactly when its entry would
    // be enabled in the opened menu.
    void updateMenuStates();
    bool f1CloseQuery();
    void f1Close();

    // A tick set from the list: without a selected row it leaves the modified state alone.
    void tickRow(int row, bool ticked);
    void onSelectionChanged();
    bool l1DragOver(const QPoint& pos) const;
    void l1DragDrop(const QPoint& pos);
    // Removes the row as one step; the list's focused row is selected afterwards, and the batch
    // counts as modified exactly while rows remain.
    void removeRow(int row, const QString& stepName);
    // After an undo or redo: the row it concerns selected and shown in the fields.
    void showHistoryStep(std::optional<int> row);
    // Whether Ctrl+Z (or a redo key) in this field goes to the batch's history rather than to the
    // field's own.
    bool historyTakesKey(QObject* field, bool redo) const;

    void batchChanged(const BatchChange& change) override;

    BatchDocument document_;
    BatchModel* model_ = nullptr;
    BatchUndo* undo_ = nullptr;
    ModifiedState* modified_ = nullptr;
    DocumentCommands* documents_ = nullptr;
    RunCommands* runs_ = nullptr;
    TBatchItem ItemClipboard;

    // ---- widgets and actions; each carries its name as its object name ----
    QMenu* file_recentfiles = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *file_new = nullptr, *file_open = nullptr, *file_save = nullptr, *file_saveas = nullptr,
            *file_savedesktop = nullptr, *file_savestartup = nullptr, *file_execute = nullptr,
            *file_preview = nullptr, *file_exit = nullptr;
    QAction *edit_undo = nullptr, *edit_redo = nullptr;
    QAction *edit_add = nullptr, *edit_cut = nullptr, *edit_copy = nullptr, *edit_paste = nullptr,
            *edit_delete = nullptr, *edit_deleteall = nullptr, *edit_start = nullptr;
    QAction *settings_1 = nullptr, *settings_2 = nullptr, *settings_3 = nullptr,
            *settings_4 = nullptr, *file_register = nullptr;
    QAction *help_con = nullptr, *help_donateusd = nullptr, *help_donateeur = nullptr,
            *help_first = nullptr, *help_status = nullptr, *OurotherProducts1 = nullptr,
            *help_visit = nullptr, *help_about = nullptr, *help_history = nullptr;
    QAction *shortcut_cut = nullptr, *shortcut_copy = nullptr, *shortcut_paste = nullptr,
            *shortcut_delete = nullptr, *shortcut_start = nullptr, *shortcut_up = nullptr,
            *shortcut_down = nullptr;
    QAction *button_new = nullptr, *button_open = nullptr, *button_save = nullptr,
            *button_add = nullptr, *button_execute = nullptr, *button_cut = nullptr,
            *button_copy = nullptr, *button_paste = nullptr;

    QFrame* Panel1 = nullptr;
    QToolBar* Toolbar = nullptr;
    EditPanel* panel_ = nullptr;
    QFrame* Bevel5 = nullptr;
    BatchListView* l1 = nullptr;
    QStatusBar* s1 = nullptr;
    // Shows the donation reminder once, 2000 ms after start-up turned it on.
    QTimer* DonateTimer = nullptr;
};
