/*
 * Builds and drives the editor's main window: a menu bar and a toolbar of separate actions that
 * share handlers, the edit panel above the batch list, and a status bar. Every edit goes to
 * document_, which notifies the list's model and this window (batchChanged) as observers; undo_
 * wraps each edit in a named history step, and modified_ tracks whether the batch counts as
 * changed. Saving, opening and running are handed to DocumentCommands and RunCommands, while this
 * window keeps menu enabling, selection, moves, drag and drop, and placement. The window is placed
 * by its outer frame, and a placement made before the window manager framed the window is repeated
 * by followFrame once the frame is known.
 */
#include "gui/editor/mainform.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "gui/editor/aboutform.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/batchmodel.h"
#include "gui/editor/batchundo.h"
#include "gui/editor/documentcommands.h"
#include "gui/editor/donateform.h"
#include "gui/editor/editpanel.h"
#include "gui/editor/historyform.h"
#include "gui/editor/modifiedstate.h"
#include "gui/editor/runcommands.h"
#include "gui/editor/toolbarglyphs.h"
#include "gui/editor/weblinks.h"
#include "gui/okform.h"
#include "gui/program.h"
#include "gui/textbytes.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/runhistory.h"
#include "script/commandtable.h"
#include "settings/config.h"
#include "shell/filetype.h"
#include "shell/helppages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// One width per batch field, in column order; column 0 is widened further in createList, and
// restoreColumnWidths keeps these as the fallback for stored widths.
const std::array<int, BatchFieldCount> DefaultColumnWidths{60, 165, 100, 100, 46, 32, 32, 39, 34};

QString qt(const std::string& text) {
    return qtText(text);
}

std::string bytes(const QString& text) {
    return textBytes(text);
}

// A path as it arrives in a drop: local files as their bytes on disk, taken from the address's
// encoded bytes (a decoded name would have lost every byte that is not UTF-8), anything else as
// the address itself.
std::string droppedPath(const QUrl& url) {
    // A fully encoded path is plain ASCII, so toLatin1 loses nothing; a name byte that arrives as
    // "%E9" comes back as the single byte 0xE9 whatever its encoding.
    if (url.isLocalFile()) {
        const QByteArray name =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return std::string(name.constData(), static_cast<std::size_t>(name.size()));
    }
    // Anything that is not a local file keeps the address as text, and droppedFolder gives it no
    // working folder.
    return bytes(url.toString());
}

// The working folder of a dropped file: its folder without the trailing separator ("/" stays).
std::string droppedFolder(const QUrl& url, const std::string& path) {
    return url.isLocalFile() ? RemoveBackslash(platform::folderPart(path)) : std::string();
}

// The window manager's frame around a top-level window; none before it has framed the window.
QMargins windowFrame(const QWidget& window) {
    // Example: outer (100,80)-(900,700) and inner (108,110)-(892,692) give margins of left 8, top
    // 30, right 8 and bottom 8.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

// Half of the room the window leaves: work area Right 1920, Bottom 1040 and size 800x600 give
// (560, 220).
QPoint CenteredPlace(const TRect& workArea, QSize size) {
    return {(workArea.Right - size.width()) / 2, (workArea.Bottom - size.height()) / 2};
}

QPoint BoundedPlace(const TRect& workArea, const QRect& bounds) {
    int left = bounds.left();
    int top = bounds.top();
    // A window above or left of the screen's edge comes back to 10 pixels in.
    if (left < 0) {
        left = 10;
    }
    if (top < 0) {
        top = 10;
    }
    // Then it is pulled back inside the right and bottom edges: left 1500 with width 800 in an
    // area ending at 1920 becomes 1120.
    if (left + bounds.width() > workArea.Right) {
        left = workArea.Right - bounds.width();
    }
    if (top + bounds.height() > workArea.Bottom) {
        top = workArea.Bottom - bounds.height();
    }
    return {left, top};
}

Tf1::Tf1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("f1");
    setWindowTitle("Tasklane");
    setMinimumSize(SmallestWidth, SmallestHeight);
    resize(DesignWidth, DesignHeight);
    setAcceptDrops(true);

    // The list's model reads and writes the same document; a tick clicked in the list comes back
    // here as tickRow.
    model_ = new BatchModel(document_, this);
    model_->tickRequested = [this](int row, bool ticked) { tickRow(row, ticked); };
    document_.addObserver(this);
    undo_ = new BatchUndo(document_, this);
    undo_->selectedRow = [this] { return selectedRow(); };
    modified_ = new ModifiedState(
        *undo_, [this] { UpdateToolbar(); }, this);

    // Order matters: menus add the actions made just before, DocumentCommands needs the recent
    // files menu made by createMenus, and connectActions needs both command units.
    createActions();
    createMenus();
    documents_ = new DocumentCommands(*this, document_, *undo_, *modified_, *file_recentfiles);
    runs_ = new RunCommands(*this, document_);
    connectActions();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createToolbar();
    // The panel exists before createList, which takes its font and its last field for the tab
    // order.
    panel_ = new EditPanel(document_, *undo_, *modified_, this);
    panel_->selectedRow = [this] { return selectedRow(); };
    // The main menu's shortcuts win over the text fields' own keys (Ctrl+A adds an item).
    for (QWidget* field : panel_->typingFields()) {
        // Each typing field's key events pass through eventFilter first.
        field->installEventFilter(this);
    }
    createList();
    column->addWidget(Panel1);
    column->addWidget(panel_);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(Bevel5);
    body->addWidget(l1);
    // Stretch 1 gives the list row all the height the toolbar and the panel leave.
    column->addLayout(body, 1);
    setCentralWidget(central);

    s1 = new QStatusBar(this);
    s1->setObjectName("s1");
    s1->setFixedHeight(19);
    setStatusBar(s1);

    // Another field chosen: typing there is a step of its own.
    connect(qApp, &QApplication::focusChanged, undo_, [this] { undo_->breakTyping(); });
    // The toolbar panel follows the Small setting, which settings_4 toggles.
    Panel1->setVisible(Program().config.Small);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The desktop's work area changed (a screen added, a panel moved): keep the window on it.
        connect(screen, &QScreen::availableGeometryChanged, this,
                [this] { SetFormBounds(GetWorkArea()); });
    }
    DonateTimer = new QTimer(this);
    DonateTimer->setObjectName("DonateTimer");
    // Fires once, 2000 ms after startDonateReminder starts it.
    DonateTimer->setInterval(2000);
    // A coarse timer may fire 5% early or late.
    DonateTimer->setTimerType(Qt::PreciseTimer);
    DonateTimer->setSingleShot(true);
    connect(DonateTimer, &QTimer::timeout, this, [] { ShowDonateForm(); });
    // Closing the reminder saves the settings, this window's place among them.
    DonateEditorPlace = [this] { return editorPlace(); };

    // The fields start as the empty template for Add, with Filename ready for typing.
    ClearDisplay();
    UpdateToolbar();
    panel_->focusFilename();
}

Tf1::~Tf1() {
    // Cleared first, so nothing calls editorPlace on this window once it is gone.
    DonateEditorPlace = nullptr;
    // The list and its model watch the document, which goes before the window's children do.
    l1->setModel(nullptr);
    delete model_;
    delete undo_;
    document_.removeObserver(this);
}

// Each action is a child of the window under its object name, which is how toolButton finds it
// again.
QAction* Tf1::action(const char* name, const QString& text, const QKeySequence& shortcut) {
    auto* result = new QAction(text, this);
    result->setObjectName(name);
    result->setShortcut(shortcut);
    return result;
}

void Tf1::createActions() {
    file_new = action("file_new", "New", QKeySequence("Ctrl+N"));
    file_open = action("file_open", "Open...", QKeySequence("Ctrl+O"));
    file_save = action("file_save", "Save", QKeySequence("Ctrl+S"));
    file_saveas = action("file_saveas", "Save as...");
    file_savedesktop = action("file_savedesktop", "Save batchfile to desktop...");
    file_savestartup = action("file_savestartup", "Save batchfile to startup folder...");
    file_execute = action("file_execute", "Execute", QKeySequence("Ctrl+E"));
    file_preview = action("file_preview", "Preview", QKeySequence("Ctrl+P"));
    file_exit = action("file_exit", "Exit");
    edit_undo = action("edit_undo", "Undo", QKeySequence("Ctrl+Z"));
    edit_redo = action("edit_redo", "Redo");
    // Two keys for Redo; eventFilter looks for the pressed key among all of an action's shortcuts.
    edit_redo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    // In a text field Ctrl+A would select all; eventFilter lets this menu entry have it instead.
    edit_add = action("edit_add", "Add", QKeySequence("Ctrl+A"));
    edit_cut = action("edit_cut", "Cut");
    edit_copy = action("edit_copy", "Copy");
    edit_paste = action("edit_paste", "Paste");
    edit_delete = action("edit_delete", "Delete");
    edit_deleteall = action("edit_deleteall", "Delete all");
    edit_start = action("edit_start", "Start item", QKeySequence("Ctrl+T"));
    settings_1 = action("settings_1", "Splashscreen");
    settings_2 = action("settings_2", "Progress when processing batchfiles");
    settings_3 = action("settings_3", "Messages when processing batchfiles");
    settings_4 = action("settings_4", "Toolbar");
    // Their ticks mirror the config flags, set by UpdateSettingsMenu and by each toggle's handler.
    for (QAction* toggle : {settings_1, settings_2, settings_3, settings_4}) {
        toggle->setCheckable(true);
    }
    file_register = action("file_register", "Register Tln file type");
    help_con = action("help_con", "Contents");
    help_donateusd = action("help_donateusd",
                            QString("Donate (%1 USD)").arg(QString::fromUtf8(PaymentServiceName)));
    help_donateeur = action("help_donateeur",
                            QString("Donate (%1 EUR)").arg(QString::fromUtf8(PaymentServiceName)));
    help_first = action("help_first", "First steps");
    help_status = action("help_status", "Tasklane status");
    help_history = action("help_history", "Run history");
    OurotherProducts1 = action("OurotherProducts1", "Other products");
    help_visit = action("help_visit", "Visit Tasklane homepage");
    help_about = action("help_about", "About");
    shortcut_cut = action("shortcut_cut", "Cut");
    shortcut_copy = action("shortcut_copy", "Copy");
    shortcut_paste = action("shortcut_paste", "Paste");
    shortcut_delete = action("shortcut_delete", "Delete");
    shortcut_start = action("shortcut_start", "Start item");
    shortcut_up = action("shortcut_up", "Move Up");
    shortcut_down = action("shortcut_down", "Move Down");
    button_new = action("button_new", "New");
    button_open = action("button_open", "Open");
    button_save = action("button_save", "Save");
    button_add = action("button_add", "Add");
    button_execute = action("button_execute", "Execute");
    button_cut = action("button_cut", "Cut");
    button_copy = action("button_copy", "Copy");
    button_paste = action("button_paste", "Paste");
}

void Tf1::connectActions() {
    // Menu entries and toolbar buttons are separate actions sharing their handlers: the toolbar
    // and the menus enable them by different rules.
    for (QAction* a : {file_save, button_save}) {
        connect(a, &QAction::triggered, documents_, &DocumentCommands::save);
    }
    connect(file_saveas, &QAction::triggered, documents_, &DocumentCommands::saveAs);
    for (QAction* a : {file_execute, button_execute}) {
        connect(a, &QAction::triggered, runs_, &RunCommands::execute);
    }
    connect(edit_undo, &QAction::triggered, this, &Tf1::edit_undoClick);
    connect(edit_redo, &QAction::triggered, this, &Tf1::edit_redoClick);
    // The entries name the step they would take back or make again.
    const QUndoStack* history = &undo_->stack();
    // Disabled to begin with: the stack's Changed signals fire only when the state changes, so an
    // empty stack would never send them.
    edit_undo->setEnabled(false);
    edit_redo->setEnabled(false);
    connect(history, &QUndoStack::canUndoChanged, edit_undo, &QAction::setEnabled);
    connect(history, &QUndoStack::canRedoChanged, edit_redo, &QAction::setEnabled);
    connect(history, &QUndoStack::undoTextChanged, edit_undo,
            [this](const QString& step) { edit_undo->setText(("Undo " + step).trimmed()); });
    connect(history, &QUndoStack::redoTextChanged, edit_redo,
            [this](const QString& step) { edit_redo->setText(("Redo " + step).trimmed()); });
    connect(file_preview, &QAction::triggered, runs_, &RunCommands::preview);
    for (QAction* a : {edit_add, button_add}) {
        connect(a, &QAction::triggered, this, &Tf1::edit_addClick);
    }
    for (QAction* a : {edit_cut, button_cut, shortcut_cut}) {
        // Cut and Copy share one handler; the flag tells whether the row is removed after being
        // copied.
        connect(a, &QAction::triggered, this, [this] { edit_cutClick(true); });
    }
    for (QAction* a : {edit_copy, button_copy, shortcut_copy}) {
        connect(a, &QAction::triggered, this, [this] { edit_cutClick(false); });
    }
    for (QAction* a : {edit_paste, button_paste, shortcut_paste}) {
        connect(a, &QAction::triggered, this, &Tf1::edit_pasteClick);
    }
    for (QAction* a : {edit_delete, shortcut_delete}) {
        connect(a, &QAction::triggered, this, &Tf1::edit_deleteClick);
    }
    connect(edit_deleteall, &QAction::triggered, this, &Tf1::edit_deleteallClick);
    for (QAction* a : {edit_start, shortcut_start}) {
        // The row is taken when the action fires; the menus enable it only with a row selected.
        connect(a, &QAction::triggered, this, [this] { runs_->startItem(selectedRow()); });
    }
    connect(shortcut_up, &QAction::triggered, this, &Tf1::shortcut_upClick);
    connect(shortcut_down, &QAction::triggered, this, &Tf1::shortcut_downClick);
    connect(file_exit, &QAction::triggered, this, &QWidget::close);
    for (QAction* a : {file_new, button_new}) {
        connect(a, &QAction::triggered, documents_, &DocumentCommands::newBatch);
    }
    for (QAction* a : {file_open, button_open}) {
        connect(a, &QAction::triggered, documents_, &DocumentCommands::open);
    }
    connect(help_about, &QAction::triggered, this, [this] { help_aboutClick(this); });
    connect(help_donateusd, &QAction::triggered, this, [] { OpenWebPage(DonateUsdUrl); });
    connect(help_donateeur, &QAction::triggered, this, [] { OpenWebPage(DonateEurUrl); });
    connect(help_visit, &QAction::triggered, this, [] { OpenWebPage(HomePageUrl); });
    // An empty topic stands for the Contents entry.
    connect(help_con, &QAction::triggered, this, [this] { openHelpPage({}); });
    connect(help_first, &QAction::triggered, this, [this] { openHelpPage("createbatchfiles"); });
    connect(help_status, &QAction::triggered, this, [this] { openHelpPage("tasklanestatus"); });
    connect(help_history, &QAction::triggered, this, &Tf1::showRunHistory);
    connect(OurotherProducts1, &QAction::triggered, this,
            [this] { openHelpPage("ourotherproducts"); });
    connect(file_register, &QAction::triggered, this, &Tf1::file_registerClick);
    connect(file_savedesktop, &QAction::triggered, documents_, &DocumentCommands::saveToDesktop);
    connect(file_savestartup, &QAction::triggered, documents_, &DocumentCommands::saveToStartup);
    connect(settings_1, &QAction::triggered, this, &Tf1::settings_1Click);
    connect(settings_2, &QAction::triggered, this, &Tf1::settings_2Click);
    connect(settings_3, &QAction::triggered, this, &Tf1::settings_3Click);
    connect(settings_4, &QAction::triggered, this, &Tf1::settings_4Click);
}

void Tf1::createMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // The menus open with Alt and their first letter, as on any desktop; the captions show as
    // written, the letter underlined.
    QMenu* main_file = MainMenu1->addMenu("&File");
    main_file->setObjectName("main_file");
    main_file->addActions({file_new, file_open});
    main_file->addSeparator();
    main_file->addActions({file_save, file_saveas});
    main_file->addSeparator();
    main_file->addActions({file_savedesktop, file_savestartup});
    main_file->addSeparator();
    main_file->addActions({file_execute, file_preview});
    // Starts disabled; main_fileClick enables it once it has entries and no run is going.
    file_recentfiles = main_file->addMenu("Recent files");
    file_recentfiles->setObjectName("file_recentfiles");
    file_recentfiles->setEnabled(false);
    main_file->addSeparator();
    main_file->addAction(file_exit);

    QMenu* main_edit = MainMenu1->addMenu("&Edit");
    main_edit->setObjectName("main_edit");
    main_edit->addActions({edit_undo, edit_redo});
    main_edit->addSeparator();
    main_edit->addAction(edit_add);
    main_edit->addSeparator();
    main_edit->addActions({edit_cut, edit_copy, edit_paste});
    main_edit->addSeparator();
    main_edit->addActions({edit_delete, edit_deleteall});
    main_edit->addSeparator();
    main_edit->addAction(edit_start);

    QMenu* main_settings = MainMenu1->addMenu("&Settings");
    main_settings->setObjectName("main_settings");
    QMenu* settings_show = main_settings->addMenu("Show");
    settings_show->setObjectName("settings_show");
    settings_show->addActions({settings_1, settings_2, settings_3, settings_4});
    main_settings->addSeparator();
    main_settings->addAction(file_register);

    QMenu* main_help = MainMenu1->addMenu(" &Help");
    main_help->setObjectName("main_help");
    main_help->addActions({help_con, help_donateusd, help_donateeur});
    main_help->addSeparator();
    main_help->addActions({help_first, help_status, help_history, OurotherProducts1});
    main_help->addSeparator();
    main_help->addAction(help_visit);
    main_help->addSeparator();
    main_help->addAction(help_about);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addActions({shortcut_cut, shortcut_copy, shortcut_paste});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(shortcut_delete);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({shortcut_start, shortcut_up, shortcut_down});

    // The states are worked out just before each menu opens, from the selection and run state at
    // that moment.
    connect(main_file, &QMenu::aboutToShow, this, &Tf1::main_fileClick);
    connect(main_edit, &QMenu::aboutToShow, this, &Tf1::main_editClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tf1::PopupMenu1Popup);
}

QToolButton* Tf1::toolButton(const char* name, const QString& text, const QIcon& icon) {
    // name must be one given in createActions; findChild returns null for any other.
    QAction* a = findChild<QAction*>(name);
    a->setIcon(icon);
    auto* button = new QToolButton(Toolbar);
    button->setObjectName(name);
    // A button with a default action follows that action's enabled state, so UpdateToolbar enables
    // the button_* actions and the buttons follow.
    button->setDefaultAction(a);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A 16-pixel glyph; the height grows from 41 only as far as glyph and caption need.
    button->setIconSize(QSize(16, 16));
    // A size hint of 44 pixels gives a 44-pixel button, one of 38 gives 41.
    button->setFixedSize(65, std::max(41, button->sizeHint().height()));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the keyboard goes between the fields and the list
    Toolbar->addWidget(button);
    return button;
}

void Tf1::createToolbar() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(47);
    auto* Dock971 = new QWidget(Panel1);
    Dock971->setObjectName("Dock971");
    auto* dockLayout = new QHBoxLayout(Panel1);
    dockLayout->setContentsMargins(2, 2, 2, 2);
    dockLayout->addWidget(Dock971);
    Toolbar = new QToolBar(Dock971);
    Toolbar->setObjectName("Toolbar");
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setContentsMargins(0, 0, 0, 0);
    auto* toolbarLayout = new QHBoxLayout(Dock971);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->addWidget(Toolbar);
    // The stretch keeps the buttons at the left when the window is wider than they need.
    toolbarLayout->addStretch(1);
    toolButton("button_new", "New", toolbarGlyph(ToolbarGlyph::New));
    toolButton("button_open", "Open", toolbarGlyph(ToolbarGlyph::Open));
    toolButton("button_save", "Save", toolbarGlyph(ToolbarGlyph::Save));
    Toolbar->addSeparator();
    toolButton("button_add", "Add", toolbarGlyph(ToolbarGlyph::Add));
    toolButton("button_execute", "Execute", toolbarGlyph(ToolbarGlyph::Execute));
    Toolbar->addSeparator();
    toolButton("button_cut", "Cut", toolbarGlyph(ToolbarGlyph::Cut));
    toolButton("button_copy", "Copy", toolbarGlyph(ToolbarGlyph::Copy));
    toolButton("button_paste", "Paste", toolbarGlyph(ToolbarGlyph::Paste));
    // 47 pixels, or taller when the buttons had to grow for their captions.
    Panel1->setFixedHeight(std::max(47, Toolbar->sizeHint().height() + 4));
}

void Tf1::createList() {
    Bevel5 = new QFrame(this);
    Bevel5->setObjectName("Bevel5");
    Bevel5->setFixedWidth(2);
    Bevel5->setFrameShape(QFrame::VLine);
    Bevel5->setFrameShadow(QFrame::Sunken);

    l1 = new BatchListView(this);
    l1->setObjectName("l1");
    // The list speaks in the edit panel's font, so its default column widths hold their headers.
    // Set before the model: the header measures its sections as soon as it has columns, and would
    // load the window's font in bold for nothing.
    l1->setFont(panel_->lastField()->font());
    l1->horizontalHeader()->setFont(panel_->lastField()->font());
    l1->setModel(model_);
    // Rows are the font's height plus 4 pixels: 13 gives 17.
    l1->verticalHeader()->setDefaultSectionSize(l1->fontMetrics().height() + 4);
    for (int column = 0; column < BatchFieldCount; ++column) {
        l1->horizontalHeader()->resizeSection(
            column, DefaultColumnWidths[static_cast<std::size_t>(column)]);
    }
    // The check box takes part of the Command column: by default it is wide enough for the
    // longest command word beside it, in the font in use.
    int commandWidth = DefaultColumnWidths[0];
    for (const CommandWord& command : CommandWords) {
        commandWidth = std::max(commandWidth, l1->checkedTextWidth(qt(std::string(command.word))));
    }
    l1->horizontalHeader()->resizeSection(0, commandWidth);
    // Tab leaves the last panel field for the list.
    setTabOrder(panel_->lastField(), l1);
    // BatchListView calls these during a drag: whether a row may drop at a point, the drop of a
    // row, and a drop of files.
    l1->acceptsRowAt = [this](const QPoint& pos) { return l1DragOver(pos); };
    l1->rowDroppedAt = [this](const QPoint& pos) { l1DragDrop(pos); };
    l1->urlsDropped = [this](const QList<QUrl>& urls) { drop1Drop(urls); };
    // Delete in the list cuts, so the removed row also lands on the item clipboard.
    connect(l1, &BatchListView::deletePressed, this, [this] { edit_cutClick(true); });
    connect(l1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tf1::onSelectionChanged);
    // pos is in the viewport's coordinates; the menu needs global ones.
    connect(l1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(l1->viewport()->mapToGlobal(pos)); });
}

// ---- the list and its selection -----------------------------------------------------------

int Tf1::selectedRow() const {
    // selectedRows counts only wholly selected rows; the first one is taken, -1 when there is
    // none.
    const QModelIndexList rows = l1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Tf1::selectRow(int row) {
    // An out-of-range row, such as -1, leaves no row selected; removeRow and showHistoryStep rely
    // on this.
    if (row < 0 || row >= model_->rowCount()) {
        l1->selectionModel()->clearSelection();
        return;
    }
    // Makes the row current and selects it whole, which calls onSelectionChanged.
    l1->selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Tf1::onSelectionChanged() {
    // Typing after another row is chosen starts a new step of the history.
    undo_->breakTyping();
    const int row = selectedRow();
    // Without a row the panel keeps its text as the template for Add.
    if (row >= 0) {
        panel_->showRow(row);
    }
    updateMenuStates();
}

void Tf1::tickRow(int row, bool ticked) {
    // The guard lives until the method returns, so the document change made by the tick happens
    // while it is held; its argument is true when no row is selected.
    const auto keep = modified_->keepAsItIs(selectedRow() < 0);
    document_.setEnabled(static_cast<std::size_t>(row), ticked);
}

void Tf1::batchChanged(const BatchChange& change) {
    // A tick shows in the list only; the fields show the selected row afresh all the same.
    if (const int selected = selectedRow();
        change.kind == BatchChange::Kind::TickSet && selected >= 0) {
        panel_->showRow(selected);
    }
    updateMenuStates();
}

bool Tf1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // The menu entries with a single shortcut that must act even while a text field has the
        // keyboard.
        for (QAction* entry :
             {file_new, file_open, file_save, file_execute, file_preview, edit_add, edit_start}) {
            if (entry->shortcut() == pressed) {
                return true; // left unaccepted, so the menu's shortcut acts
            }
        }
        // Undo and Redo are taken from the field only when historyTakesKey says the batch's
        // history should handle them; otherwise the field undoes its own typing.
        for (QAction* entry : {edit_undo, edit_redo}) {
            if (entry->shortcuts().contains(pressed) &&
                historyTakesKey(watched, entry == edit_redo)) {
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- commands -----------------------------------------------------------------------------

void Tf1::ClearDisplay() {
    panel_->clear();
}

void Tf1::UpdateToolbar() {
    const bool selected = selectedRow() >= 0;
    // Save follows the Modified flag; Execute, Cut and Copy need a selected row; Paste needs an
    // item copied before.
    button_save->setEnabled(Program().config.Modified);
    button_execute->setEnabled(selected);
    button_cut->setEnabled(selected);
    button_copy->setEnabled(selected);
    button_paste->setEnabled(Program().config.ItemCopied);
    // A run works on the batch it was started on: nothing replaces the rows under it.
    button_new->setEnabled(!isRunning());
    button_open->setEnabled(!isRunning());
    updateMenuStates();
}

void Tf1::UpdateCaption() {
    // No file gives the bare program name, otherwise the name follows "Tasklane - ".
    setWindowTitle(CurrentFile().empty() ? QString("Tasklane") : "Tasklane - " + qt(CurrentFile()));
}

void Tf1::edit_addClick() {
    // The step object is held to the end of the method, so the append and the selection below
    // belong to the one step called Add.
    const auto step = undo_->step("Add");
    document_.append(panel_->templateItem());
    // The appended item is always the last row.
    const int row = model_->rowCount() - 1;
    selectRow(row);
    l1->scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
    panel_->focusFilename();
}

void Tf1::edit_cutClick(bool removes) {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // Copied before removing, so the clipboard holds the row as it was.
    ItemClipboard = document_.at(static_cast<std::size_t>(row));
    if (removes) {
        removeRow(row, "Cut");
    }
    // From now on Paste is enabled in the menus and on the toolbar.
    Program().config.ItemCopied = true;
    UpdateToolbar();
}

void Tf1::edit_pasteClick() {
    const auto step = undo_->step("Paste");
    TBatchItem item = ItemClipboard;
    // A pasted item is always ticked, whatever the tick of the copy.
    item.Enabled = true;
    const int row = selectedRow();
    // With a row selected the item goes in at its place and pushes it down: row 2 selected puts
    // the item at 2 and the old row 2 at 3.
    if (row < 0) {
        document_.append(std::move(item));
    } else {
        document_.insert(static_cast<std::size_t>(row), std::move(item));
    }
}

void Tf1::edit_deleteClick() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    removeRow(row, "Delete");
}

void Tf1::removeRow(int row, const QString& stepName) {
    {
        // The step is scoped to the inner block, so it has closed before setByRule runs; setByRule
        // gets false only when the batch is left empty.
        const auto step = undo_->step(stepName);
        document_.remove(static_cast<std::size_t>(row));
        // Selects whatever row the view's current index points at after the removal; removing the
        // only row gives an invalid index, -1, and no selection.
        selectRow(l1->currentIndex().row());
    }
    // Deleting the last row leaves a batch that counts as unmodified.
    modified_->setByRule(!document_.empty());
}

void Tf1::edit_deleteallClick() {
    // Does nothing while a run works on the rows, just as its menu entry is disabled then.
    if (isRunning()) {
        return;
    }
    // keep is made before step and so is destroyed after it: the step closes while the guard is
    // still held.
    const auto keep = modified_->keepAsItIs();
    const auto step = undo_->step("Delete all");
    document_.clear();
}

void Tf1::edit_undoClick() {
    // undo returns the row to show, or nothing when there was no step to take back.
    showHistoryStep(undo_->undo());
}

void Tf1::edit_redoClick() {
    showHistoryStep(undo_->redo());
}

void Tf1::showHistoryStep(std::optional<int> row) {
    // Without a row nothing changes; a row of -1 clears the selection and leaves the panel as it
    // is.
    if (!row) {
        return;
    }
    selectRow(*row);
    if (*row >= 0) {
        panel_->showRow(*row); // also when that row was selected already
    }
    // A step can change the batch's file name shown in the title.
    UpdateCaption();
}

// With a row selected every keystroke in a field is already a step of the batch's history, so
// that history takes the keys there too. Without one the fields are only a template for Add:
// a field then takes back its own typing while it has any.
bool Tf1::historyTakesKey(QObject* field, bool redo) const {
    if (selectedRow() >= 0) {
        return true;
    }
    const auto* text = qobject_cast<const QLineEdit*>(field);
    // A QSpinBox is not a QLineEdit itself, so its inner text part is looked up.
    if (text == nullptr) {
        text = field->findChild<QLineEdit*>(); // the text part of the delay box
    }
    // With no row and "abc" typed into Filename, isUndoAvailable is true, the result false, and
    // Ctrl+Z stays with the field.
    return text == nullptr || !(redo ? text->isRedoAvailable() : text->isUndoAvailable());
}

void Tf1::MoveItem(int Source, int Target, bool SelectTarget) {
    const int rows = model_->rowCount();
    // Rows out of range or a move onto itself do nothing, so no empty step is recorded.
    if (Source < 0 || Source >= rows || Target < 0 || Target >= rows || Source == Target) {
        return;
    }
    const auto step = undo_->step("Move");
    // Moving down lands the item one before Target: MoveItem(1, 4, false) selects row 3.
    const int placed = Source < Target ? Target - 1 : Target;
    document_.move(static_cast<std::size_t>(Source), static_cast<std::size_t>(Target));
    selectRow(SelectTarget ? placed + 1 : placed);
}

void Tf1::shortcut_upClick() {
    const int row = selectedRow();
    if (row > 0) {
        // Selects row-1, where the moved row now is.
        MoveItem(row, row - 1, false);
    }
}

void Tf1::shortcut_downClick() {
    const int row = selectedRow();
    if (row >= 0 && row + 1 < model_->rowCount()) {
        // Down is done by moving the next row above this one; with row 2 selected, MoveItem(3, 2,
        // true) gives placed 2 and selects 3, the row that was moved down.
        MoveItem(row + 1, row, true);
    }
}

bool Tf1::l1DragOver(const QPoint& pos) const {
    const int selected = selectedRow();
    const QModelIndex under = l1->indexAt(pos);
    // The selected row itself and the row just below it are refused: with row 2 selected, a drop
    // on row 3 gives placed 2, the place it already has.
    return selected >= 0 && under.isValid() && under.row() != selected &&
           under.row() != selected + 1;
}

void Tf1::l1DragDrop(const QPoint& pos) {
    const QModelIndex under = l1->indexAt(pos);
    if (under.isValid()) {
        MoveItem(selectedRow(), under.row(), false);
    }
}

void Tf1::drop1Drop(const QList<QUrl>& urls) {
    // One step for the whole drop, so a single Undo takes back every file it added.
    const auto step = undo_->step("Drop");
    int added = 0;
    int refused = 0;
    for (const QUrl& url : urls) {
        TBatchItem item;
        // Each dropped file becomes an enabled Run item with Normal priority and no delay.
        item.Command = std::string(commandWord(CommandKind::Run).word);
        item.Filename = droppedPath(url);
        item.WorkingDir = droppedFolder(url, item.Filename);
        item.Priority = "Normal";
        item.Delay = "0";
        item.Enabled = true;
        // The batch refuses a name with a line end: a script could not keep it.
        if (document_.append(std::move(item))) {
            ++added;
        } else {
            ++refused;
        }
    }
    // Only refused files are reported; the files added are not.
    if (refused > 0) {
        s1->showMessage(
            QString("%1 dropped file(s) not added: a name with a line end cannot be kept in a "
                    "script")
                .arg(refused));
    }
    // When nothing was added the selection stays as it was.
    if (added == 0) {
        return;
    }
    const int last = model_->rowCount() - 1;
    selectRow(last);
    l1->setFocus();
    l1->scrollTo(model_->index(last, 0), QAbstractItemView::EnsureVisible);
}

void Tf1::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying addresses are accepted anywhere on the window.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void Tf1::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void Tf1::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        // Drops on the window go the same way as file drops on the list.
        drop1Drop(event->mimeData()->urls());
    }
}

// ---- documents and runs -------------------------------------------------------------------

void Tf1::file_registerClick() {
    // The file type shows the program's own icon, which lives in the resources; the
    // registration copies it from a file.
    Q_INIT_RESOURCE(tasklane);
    // The temporary folder and the icon in it are removed when this method returns.
    QTemporaryDir temporary;
    const QString icon = temporary.filePath("tasklane.png");
    // Without a copied icon the registration gets an empty icon path.
    const bool haveIcon = temporary.isValid() && QFile::copy(":/tasklane.png", icon);
    const ShellResult result =
        RegisterScriptFileType(platform::programFile(), haveIcon ? bytes(icon) : std::string());
    if (!result.ok) {
        // The error is shown only when there is a message sink to show it.
        if (Program().messages != nullptr) {
            Program().messages->showError(result.error);
        }
        return;
    }
    data_ShowInfo(1);
}

// A window of its own, kept once made; showing it again reads the history afresh.
void Tf1::showRunHistory() {
    // Made on first use, as a child of this window, and reused afterwards.
    if (historyForm_ == nullptr) {
        historyForm_ = new THistoryForm(this);
    }
    historyForm_->showHistory(HistoryFilePath());
    historyForm_->show();
    historyForm_->raise();
    historyForm_->activateWindow();
}

void Tf1::openHelpPage(const std::string& topic) {
    // An empty path means there is no page to open.
    const std::string page = HelpPagePath(topic);
    if (!page.empty()) {
        // As an address, so a file name with blanks or "#" arrives whole.
        OpenWebPage(
            QUrl::fromLocalFile(qt(page)).toString(QUrl::FullyEncoded).toUtf8().constData());
    }
}

void Tf1::main_fileClick() {
    const bool rows = !document_.empty();
    // The commands that replace the rows wait until a run has returned.
    file_new->setEnabled(!isRunning());
    file_open->setEnabled(!isRunning());
    // Recent files also needs at least one entry.
    file_recentfiles->setEnabled(!isRunning() && !file_recentfiles->actions().isEmpty());
    file_execute->setEnabled(rows);
    file_preview->setEnabled(rows);
    file_save->setEnabled(Program().config.Modified);
    file_saveas->setEnabled(rows);
    // Save to desktop needs the desktop folder to exist already.
    file_savedesktop->setEnabled(rows && platform::isDirectory(Program().desktopDir));
    // The desktop's autostart folder is made on its first use, so it may not be there yet.
    file_savestartup->setEnabled(rows && platform::canHaveFolder(Program().startupDir));
}

void Tf1::main_editClick() {
    const bool selected = selectedRow() >= 0;
    edit_cut->setEnabled(selected);
    edit_copy->setEnabled(selected);
    edit_delete->setEnabled(selected);
    edit_paste->setEnabled(Program().config.ItemCopied);
    edit_deleteall->setEnabled(!document_.empty() && !isRunning());
    // Start also needs a filename, read from the field, which shows the selected row's.
    edit_start->setEnabled(selected && !panel_->filenameEmpty());
}

void Tf1::PopupMenu1Popup() {
    const int row = selectedRow();
    const bool selected = row >= 0;
    shortcut_cut->setEnabled(selected);
    shortcut_copy->setEnabled(selected);
    shortcut_delete->setEnabled(selected);
    shortcut_paste->setEnabled(Program().config.ItemCopied);
    shortcut_start->setEnabled(selected && !panel_->filenameEmpty());
    // Up is refused on the first row, Down on the last.
    shortcut_up->setEnabled(selected && row > 0);
    shortcut_down->setEnabled(selected && row + 1 < model_->rowCount());
}

void Tf1::updateMenuStates() {
    // The menu entries' shortcuts work while the menus are closed, so the same rules are applied
    // whenever the selection, the batch or the toolbar changes.
    main_fileClick();
    main_editClick();
    PopupMenu1Popup();
}

void Tf1::UpdateSettingsMenu() {
    settings_1->setChecked(Program().config.ShowSplash);
    settings_2->setChecked(Program().config.ShowProgress);
    settings_3->setChecked(Program().config.ShowMess);
    settings_4->setChecked(Program().config.Small);
}

void Tf1::settings_1Click() {
    // The tick is set from the flag afterwards, so it always matches the config even though
    // triggering a checkable action flips the tick by itself.
    Program().config.ShowSplash = !Program().config.ShowSplash;
    settings_1->setChecked(Program().config.ShowSplash);
}

void Tf1::settings_2Click() {
    Program().config.ShowProgress = !Program().config.ShowProgress;
    settings_2->setChecked(Program().config.ShowProgress);
}

void Tf1::settings_3Click() {
    Program().config.ShowMess = !Program().config.ShowMess;
    settings_3->setChecked(Program().config.ShowMess);
}

// The toolbar panel stands above the edit fields whenever it is shown.
void Tf1::settings_4Click() {
    Program().config.Small = !Program().config.Small;
    settings_4->setChecked(Program().config.Small);
    showToolbarAsSet();
}

EditorPlace Tf1::editorPlace() const {
    EditorPlace place;
    // The frame's place and size, as the window is placed by them.
    const QRect frame = frameGeometry();
    place.Left = frame.x();
    place.Top = frame.y();
    place.Width = frame.width();
    place.Height = frame.height();
    for (int column = 0; column < BatchFieldCount; ++column) {
        place.ColumnWidths[static_cast<std::size_t>(column)] =
            l1->horizontalHeader()->sectionSize(column);
    }
    place.RecentFiles = recentFiles();
    return place;
}

void Tf1::restoreColumnWidths() {
    for (int column = 0; column < BatchFieldCount; ++column) {
        // A column with no stored width keeps the width it has now.
        l1->horizontalHeader()->resizeSection(
            column, Reg_ReadColumnWidth(column, l1->horizontalHeader()->sectionSize(column)));
    }
}

// ---- documents and runs, as the units that do them --------------------------------------

void Tf1::LoadBatchFile() {
    documents_->load();
}

void Tf1::showLoadedRows() {
    // The first row is selected only for a batch loaded from a file, outside execute mode, with
    // rows in it.
    if (!CurrentFile().empty() && !Program().executeMode && !document_.empty()) {
        selectRow(0);
        l1->setFocus();
    }
    updateMenuStates();
}

bool Tf1::isRunning() const {
    return runs_->isRunning();
}

void Tf1::mu_AddFile(const std::string& path) {
    documents_->addRecentFile(path);
}

std::vector<std::string> Tf1::recentFiles() const {
    return documents_->recentFiles();
}

void Tf1::showToolbarAsSet() {
    Panel1->setVisible(Program().config.Small);
}

void Tf1::startDonateReminder() {
    DonateTimer->start();
}

// ---- placement ----------------------------------------------------------------------------

// Qt places a top-level window by its frame's top left corner; the frame's size is known once
// the window manager has framed the window (before, and without one, it is the inside's size).
void Tf1::CenterMainForm(const TRect& workArea) {
    // Centres by the frame's size; repeated by followFrame if the window has no frame yet.
    placeByFrame([this, workArea] { move(CenteredPlace(workArea, frameGeometry().size())); });
}

void Tf1::SetFormBounds(const TRect& workArea) {
    placeByFrame([this, workArea] { move(BoundedPlace(workArea, frameGeometry())); });
}

void Tf1::setFrameBounds(const QRect& frame) {
    const QMargins margins = windowFrame(*this);
    // Without a frame yet the whole frame size is kept, to be shrunk by the real margins once they
    // are known.
    unframedSize_ = margins.isNull() ? frame.size() : QSize();
    // A frame of 800x600 with margins 8, 30, 8 and 8 gives an inside of 784x562.
    resize(frame.size().shrunkBy(margins));
    // move takes the frame's top left corner.
    move(frame.topLeft());
}

void Tf1::placeByFrame(std::function<void()> place) {
    place();
    // Placed once now; if there is no frame yet, the placement is kept to be repeated once there
    // is.
    const bool framed = !(windowFrame(*this)).isNull();
    unframedPlacement_ = framed ? nullptr : std::move(place);
}

void Tf1::followFrame() {
    const QMargins margins = windowFrame(*this);
    // Nothing to do while there is no frame, or once every pending size and placement has been
    // applied.
    if (margins.isNull() || (!unframedSize_.isValid() && !unframedPlacement_)) {
        return;
    }
    if (unframedSize_.isValid()) {
        // exchange empties the pending size before it is used, so it is applied only once.
        resize(std::exchange(unframedSize_, QSize()).shrunkBy(margins));
    }
    // Taken out before it is called, so the placement is repeated at most once.
    if (const auto place = std::exchange(unframedPlacement_, nullptr)) {
        place();
    }
}

void Tf1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // A move or resize is where the window manager's frame first shows up.
    followFrame();
}

void Tf1::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open.
    if (!f1CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    f1Close();
}

bool Tf1::f1CloseQuery() {
    if (InCloseQuery) {
        return false; // a second request while the question is open
    }
    InCloseQuery = true;
    if (Program().config.Modified) {
        // Yes saves before closing, No closes without saving, and any other answer cancels and
        // lets a later close ask again.
        switch (isok("Do you want to save changes?")) {
        case AskYes:
            documents_->save();
            break;
        case AskNo:
            break;
        default:
            InCloseQuery = false;
            return false;
        }
    }
    return true;
}

// Closing ends the program, also while a run waits in a delay or for a started program: the
// run stops before its next item, and the shared objects are freed only once it has returned
// (by the editor's start-up code, after the event loop).
void Tf1::f1Close() {
    // Runs once, even when a close arrives while it is already ending the program.
    if (Program().closing) {
        return;
    }
    Program().closing = true;
    if (isRunning()) {
        Program().stopRequested = true;
    }
    // The settings, with this window's place, are written before the settings store is closed.
    Reg_SaveConfig(editorPlace());
    Reg_Close();
    QCoreApplication::quit();
}

void Tf1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The panel's wide fields follow the window's width.
    panel_->fitToWindowWidth(width());
    followFrame();
}
