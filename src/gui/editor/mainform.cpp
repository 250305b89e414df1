#include "gui/editor/mainform.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "common/textlines.h"
#include "gui/editor/aboutform.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/batchmodel.h"
#include "gui/editor/batchundo.h"
#include "gui/editor/donateform.h"
#include "gui/editor/previewform.h"
#include "gui/editor/toolbarglyphs.h"
#include "gui/editor/weblinks.h"
#include "gui/filedialogs.h"
#include "gui/okform.h"
#include "gui/textbytes.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/processkill.h"
#include "run/runner.h"
#include "run/startitem.h"
#include "script/scriptfile.h"
#include "settings/config.h"
#include "shell/autostart.h"
#include "shell/filetype.h"
#include "shell/helppages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int FieldHeight = 21;
constexpr int CheckBoxHeight = 17;
constexpr int MaximumDelay = 99999999;
constexpr int MaximumRecentFiles = 9;
const std::array<int, BatchFieldCount> DefaultColumnWidths{60, 165, 100, 100, 46, 32, 32, 39, 34};

enum CommandIndex { RunIndex = 0, DelTreeIndex = 5, EndProcessIndex = 6, KillProcessIndex = 7 };
enum RunModeIndex { NormalMode = 0, MaximizedMode = 1, MinimizedMode = 2 };

QString qt(const std::string& text) {
    return qtText(text);
}

std::string bytes(const QString& text) {
    return textBytes(text);
}

// The entry whose text equals `text`, ASCII letter case ignored; -1 when none does.
int entryIgnoringCase(const QComboBox* box, const std::string& text) {
    for (int i = 0; i < box->count(); ++i) {
        if (equalsIgnoreAsciiCase(bytes(box->itemText(i)), text)) {
            return i;
        }
    }
    return -1;
}

// Sets the text only when it differs, so the cursor of a field being typed in stays put.
void showText(QLineEdit* field, const std::string& text) {
    const QString value = qt(text);
    if (field->text() != value) {
        field->setText(value);
    }
}

// Sets a flag for the life of a scope, on every way out.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

// A label of the edit panel, and the x where the field to its right begins.
struct PanelLabel {
    const char* text;
    int x, y, fieldX;
};
const std::array<PanelLabel, 8> PanelLabels{{{"Command", 9, 12, 65},
                                             {"Priority", 9, 41, 65},
                                             {"Run Mode", 9, 71, 65},
                                             {"Filename", 181, 12, 240},
                                             {"Parameter", 181, 41, 240},
                                             {"Delay", 181, 72, 240},
                                             {"ms", 303, 72, 331},
                                             {"Working dir", 426, 72, 490}}};
constexpr int LabelGap = 3;
// The check box may grow to the label after it when its text needs the room.
constexpr int CheckBoxRoom = 426 - 331 - LabelGap;

// The panel's places are fixed in pixels; the largest font of at most 11 pixels whose label
// texts and check box fit their places is used, so no text is cut with whatever font the
// desktop has.
QFont panelFont(QFont font, QCheckBox* wait) {
    for (int pixels = 11; pixels > 7; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const bool labelsFit = std::all_of(PanelLabels.begin(), PanelLabels.end(), [&](auto& l) {
            return l.x + metrics.horizontalAdvance(QString::fromLatin1(l.text)) + LabelGap <=
                   l.fieldX;
        });
        wait->setFont(font);
        if (labelsFit && wait->sizeHint().width() <= CheckBoxRoom) {
            break;
        }
    }
    return font;
}

// A path as it arrives in a drop: local files as their bytes on disk, taken from the address's
// encoded bytes (a decoded name would have lost every byte that is not UTF-8), anything else as
// the address itself.
std::string droppedPath(const QUrl& url) {
    if (url.isLocalFile()) {
        const QByteArray name =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return std::string(name.constData(), static_cast<std::size_t>(name.size()));
    }
    return bytes(url.toString());
}

// The working folder of a dropped file: its folder without the trailing separator ("/" stays).
std::string droppedFolder(const QUrl& url, const std::string& path) {
    return url.isLocalFile() ? RemoveBackslash(platform::folderPart(path)) : std::string();
}

// The text itself when it names an existing folder.
std::optional<std::string> existingFolder(const std::string& text) {
    return !text.empty() && platform::isDirectory(text) ? std::optional(text) : std::nullopt;
}

// The folder part of the text when it names an existing folder.
std::optional<std::string> existingFolderPart(const std::string& text) {
    return existingFolder(platform::folderPart(text));
}

// The window manager's frame around a top-level window; none before it has framed the window.
QMargins windowFrame(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The delay field grows to show its largest value whole, as the style measures it in the field's
// font (frame, buttons and text); "ms" and the Wait check box move right with it, and where the
// check box, down to its caption's width, would then reach "Working dir", that label and its
// field move right too (the field keeps its right edge, see f1Resize).
void widenDelayField(QSpinBox* spin, QLabel* ms, QCheckBox* wait, QLabel* workingDirLabel,
                     QWidget* workingDir) {
    const int waitEnd = wait->x() + CheckBoxRoom;
    const int grow = std::max(spin->sizeHint().width() - spin->width(), 0);
    spin->resize(spin->width() + grow, spin->height());
    ms->move(ms->x() + grow, ms->y());
    // The check box gives up room it does not need for its caption first.
    const int waitX = std::max(wait->x(), ms->x() + ms->width() + LabelGap);
    const int waitWidth =
        std::max(wait->sizeHint().width(), std::min(wait->width(), waitEnd - waitX));
    wait->setGeometry(waitX, wait->y(), waitWidth, wait->height());
    const int shift = std::max(waitX + waitWidth - waitEnd, 0);
    workingDirLabel->move(workingDirLabel->x() + shift, workingDirLabel->y());
    workingDir->move(workingDir->x() + shift, workingDir->y());
}

} // namespace

QPoint CenteredPlace(const TRect& workArea, QSize size) {
    return {(workArea.Right - size.width()) / 2, (workArea.Bottom - size.height()) / 2};
}

QPoint BoundedPlace(const TRect& workArea, const QRect& bounds) {
    int left = bounds.left();
    int top = bounds.top();
    if (left < 0) {
        left = 10;
    }
    if (top < 0) {
        top = 10;
    }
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

    model_ = new BatchModel(document_, this);
    document_.addObserver(this);
    undo_ = new BatchUndo(document_, this);
    undo_->selectedRow = [this] { return selectedRow(); };

    createActions();
    createMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createToolbar();
    createEditPanel();
    createList();
    column->addWidget(Panel1);
    column->addWidget(Panel2);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(Bevel5);
    body->addWidget(l1);
    column->addLayout(body, 1);
    setCentralWidget(central);

    s1 = new QStatusBar(this);
    s1->setObjectName("s1");
    s1->setFixedHeight(19);
    setStatusBar(s1);

    connectFields();
    // Another field chosen: typing there is a step of its own.
    connect(qApp, &QApplication::focusChanged, undo_, [this] { undo_->breakTyping(); });
    Panel1->setVisible(Config.Small);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The desktop's work area changed (a screen added, a panel moved): keep the window on it.
        connect(screen, &QScreen::availableGeometryChanged, this,
                [this] { SetFormBounds(GetWorkArea()); });
    }
    DonateTimer = new QTimer(this);
    DonateTimer->setObjectName("DonateTimer");
    DonateTimer->setInterval(2000);
    // A coarse timer may fire 5% early or late.
    DonateTimer->setTimerType(Qt::PreciseTimer);
    DonateTimer->setSingleShot(true);
    connect(DonateTimer, &QTimer::timeout, this, [] { ShowDonateForm(); });
    // Closing the reminder saves the settings, this window's place among them.
    DonateEditorPlace = [this] { return editorPlace(); };

    ClearDisplay();
    UpdateToolbar();
    edit_filename->setFocus();
}

Tf1::~Tf1() {
    DonateEditorPlace = nullptr;
    // The list and its model watch the document, which goes before the window's children do.
    l1->setModel(nullptr);
    delete model_;
    delete undo_;
    document_.removeObserver(this);
}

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
    edit_redo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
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

    // Menu entries and toolbar buttons are separate actions sharing their handlers: the toolbar
    // and the menus enable them by different rules.
    for (QAction* a : {file_save, button_save}) {
        connect(a, &QAction::triggered, this, &Tf1::file_saveClick);
    }
    connect(file_saveas, &QAction::triggered, this, &Tf1::file_saveasClick);
    for (QAction* a : {file_execute, button_execute}) {
        connect(a, &QAction::triggered, this, &Tf1::file_executeClick);
    }
    connect(edit_undo, &QAction::triggered, this, &Tf1::edit_undoClick);
    connect(edit_redo, &QAction::triggered, this, &Tf1::edit_redoClick);
    // The entries name the step they would take back or make again.
    const QUndoStack* history = &undo_->stack();
    edit_undo->setEnabled(false);
    edit_redo->setEnabled(false);
    connect(history, &QUndoStack::canUndoChanged, edit_undo, &QAction::setEnabled);
    connect(history, &QUndoStack::canRedoChanged, edit_redo, &QAction::setEnabled);
    connect(history, &QUndoStack::undoTextChanged, edit_undo,
            [this](const QString& step) { edit_undo->setText(("Undo " + step).trimmed()); });
    connect(history, &QUndoStack::redoTextChanged, edit_redo,
            [this](const QString& step) { edit_redo->setText(("Redo " + step).trimmed()); });
    connect(file_preview, &QAction::triggered, this, &Tf1::file_previewClick);
    for (QAction* a : {edit_add, button_add}) {
        connect(a, &QAction::triggered, this, &Tf1::edit_addClick);
    }
    for (QAction* a : {edit_cut, button_cut, shortcut_cut}) {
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
        connect(a, &QAction::triggered, this, &Tf1::edit_startClick);
    }
    connect(shortcut_up, &QAction::triggered, this, &Tf1::shortcut_upClick);
    connect(shortcut_down, &QAction::triggered, this, &Tf1::shortcut_downClick);
    connect(file_exit, &QAction::triggered, this, &QWidget::close);
    for (QAction* a : {file_new, button_new}) {
        connect(a, &QAction::triggered, this, &Tf1::file_newClick);
    }
    for (QAction* a : {file_open, button_open}) {
        connect(a, &QAction::triggered, this, &Tf1::file_openClick);
    }
    connect(help_about, &QAction::triggered, this, [this] { help_aboutClick(this); });
    connect(help_donateusd, &QAction::triggered, this, [] { OpenWebPage(DonateUsdUrl); });
    connect(help_donateeur, &QAction::triggered, this, [] { OpenWebPage(DonateEurUrl); });
    connect(help_visit, &QAction::triggered, this, [] { OpenWebPage(HomePageUrl); });
    connect(help_con, &QAction::triggered, this, [this] { openHelpPage({}); });
    connect(help_first, &QAction::triggered, this, [this] { openHelpPage("createbatchfiles"); });
    connect(help_status, &QAction::triggered, this, [this] { openHelpPage("tasklanestatus"); });
    connect(OurotherProducts1, &QAction::triggered, this,
            [this] { openHelpPage("ourotherproducts"); });
    connect(file_register, &QAction::triggered, this, &Tf1::file_registerClick);
    connect(file_savedesktop, &QAction::triggered, this, &Tf1::file_savedesktopClick);
    connect(file_savestartup, &QAction::triggered, this, &Tf1::file_savestartupClick);
    connect(settings_1, &QAction::triggered, this, &Tf1::settings_1Click);
    connect(settings_2, &QAction::triggered, this, &Tf1::settings_2Click);
    connect(settings_3, &QAction::triggered, this, &Tf1::settings_3Click);
    connect(settings_4, &QAction::triggered, this, &Tf1::settings_4Click);
}

void Tf1::createMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // The menus open with Alt and their first letter, as on any desktop; the captions show as
    // written, the letter underlined.
    main_file = MainMenu1->addMenu("&File");
    main_file->setObjectName("main_file");
    main_file->addActions({file_new, file_open});
    main_file->addSeparator();
    main_file->addActions({file_save, file_saveas});
    main_file->addSeparator();
    main_file->addActions({file_savedesktop, file_savestartup});
    main_file->addSeparator();
    main_file->addActions({file_execute, file_preview});
    file_recentfiles = main_file->addMenu("Recent files");
    file_recentfiles->setObjectName("file_recentfiles");
    file_recentfiles->setEnabled(false);
    main_file->addSeparator();
    main_file->addAction(file_exit);

    main_edit = MainMenu1->addMenu("&Edit");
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

    main_settings = MainMenu1->addMenu("&Settings");
    main_settings->setObjectName("main_settings");
    settings_show = main_settings->addMenu("Show");
    settings_show->setObjectName("settings_show");
    settings_show->addActions({settings_1, settings_2, settings_3, settings_4});
    main_settings->addSeparator();
    main_settings->addAction(file_register);

    main_help = MainMenu1->addMenu(" &Help");
    main_help->setObjectName("main_help");
    main_help->addActions({help_con, help_donateusd, help_donateeur});
    main_help->addSeparator();
    main_help->addActions({help_first, help_status, OurotherProducts1});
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

    connect(main_file, &QMenu::aboutToShow, this, &Tf1::main_fileClick);
    connect(main_edit, &QMenu::aboutToShow, this, &Tf1::main_editClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tf1::PopupMenu1Popup);
}

QToolButton* Tf1::toolButton(const char* name, const QString& text, const QIcon& icon) {
    QAction* a = findChild<QAction*>(name);
    a->setIcon(icon);
    auto* button = new QToolButton(Toolbar);
    button->setObjectName(name);
    button->setDefaultAction(a);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A 16-pixel glyph; the height grows from 41 only as far as glyph and caption need.
    button->setIconSize(QSize(16, 16));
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
    Dock971 = new QWidget(Panel1);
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

QLineEdit* Tf1::browseField(const char* name) {
    auto* field = new QLineEdit(Panel2);
    field->setObjectName(name);
    QAction* browse = field->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                       QLineEdit::TrailingPosition);
    browse->setObjectName(QString::fromLatin1(name) + "_browse");
    browse->setToolTip("Browse...");
    return field;
}

void Tf1::createEditPanel() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(99);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setStyleSheet("#Panel2 { border: none; border-top: 1px solid palette(mid);"
                          " border-bottom: 1px solid palette(mid); }");

    checkbox_wait = new QCheckBox("Wait until end", Panel2);
    checkbox_wait->setObjectName("checkbox_wait");
    const QFont fieldFont = panelFont(font(), checkbox_wait);
    checkbox_wait->setGeometry(
        331, 71, std::clamp(checkbox_wait->sizeHint().width(), 89, CheckBoxRoom), CheckBoxHeight);
    QLabel* msLabel = nullptr;
    QLabel* workingDirLabel = nullptr;
    for (const PanelLabel& text : PanelLabels) {
        auto* label = new QLabel(QString::fromLatin1(text.text), Panel2);
        label->setFont(fieldFont);
        label->move(text.x, text.y);
        label->adjustSize();
        if (text.fieldX == 331) {
            msLabel = label;
        } else if (text.fieldX == 490) {
            workingDirLabel = label;
        }
    }

    combo_command = new QComboBox(Panel2);
    combo_command->setObjectName("combo_command");
    for (const CommandWord& command : CommandWords) {
        combo_command->addItem(qt(std::string(command.word)));
    }
    combo_command->setMaxVisibleItems(15);
    combo_command->setGeometry(65, 9, 107, FieldHeight);

    combo_prio = new QComboBox(Panel2);
    combo_prio->setObjectName("combo_prio");
    for (std::string_view priority : PriorityWords) {
        combo_prio->addItem(qt(std::string(priority)));
    }
    combo_prio->setGeometry(65, 39, 107, FieldHeight);

    combo_runmode = new QComboBox(Panel2);
    combo_runmode->setObjectName("combo_runmode");
    combo_runmode->addItems({"Normal", "Maximized", "Minimized"});
    combo_runmode->setGeometry(65, 68, 107, FieldHeight);

    edit_filename = browseField("edit_filename");
    edit_filename->setGeometry(240, 9, 383, FieldHeight);
    edit_parameter = browseField("edit_parameter");
    edit_parameter->setGeometry(240, 39, 383, FieldHeight);

    spin_delay = new QSpinBox(Panel2);
    spin_delay->setObjectName("spin_delay");
    spin_delay->setRange(0, MaximumDelay);
    spin_delay->setSingleStep(500);
    spin_delay->setGeometry(240, 69, 58, FieldHeight);

    edit_workingdir = browseField("edit_workingdir");
    edit_workingdir->setGeometry(490, 68, 133, FieldHeight);

    for (QWidget* field : Panel2->findChildren<QWidget*>()) {
        // Set on each field: the desktop may give some kinds of widget fonts of their own, which
        // a font set on the panel would not replace.
        field->setFont(fieldFont);
        // Files may be dropped anywhere on the window, the text fields included, and become rows.
        field->setAcceptDrops(false);
    }
    widenDelayField(spin_delay, msLabel, checkbox_wait, workingDirLabel, edit_workingdir);
    // The main menu's shortcuts win over the text fields' own keys (Ctrl+A adds an item).
    for (QWidget* field :
         {static_cast<QWidget*>(edit_filename), static_cast<QWidget*>(edit_parameter),
          static_cast<QWidget*>(edit_workingdir), static_cast<QWidget*>(spin_delay)}) {
        field->installEventFilter(this);
    }
    setTabOrder(combo_command, combo_prio);
    setTabOrder(combo_prio, combo_runmode);
    setTabOrder(combo_runmode, edit_filename);
    setTabOrder(edit_filename, edit_parameter);
    setTabOrder(edit_parameter, spin_delay);
    setTabOrder(spin_delay, checkbox_wait);
    setTabOrder(checkbox_wait, edit_workingdir);
}

void Tf1::createList() {
    Bevel5 = new QFrame(this);
    Bevel5->setObjectName("Bevel5");
    Bevel5->setFixedWidth(2);
    Bevel5->setFrameShape(QFrame::VLine);
    Bevel5->setFrameShadow(QFrame::Sunken);

    l1 = new BatchListView(this);
    l1->setObjectName("l1");
    l1->setModel(model_);
    // The list speaks in the edit panel's font, so its default column widths hold their headers.
    l1->setFont(combo_command->font());
    l1->horizontalHeader()->setFont(combo_command->font());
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
    setTabOrder(edit_workingdir, l1);
    l1->acceptsRowAt = [this](const QPoint& pos) { return l1DragOver(pos); };
    l1->rowDroppedAt = [this](const QPoint& pos) { l1DragDrop(pos); };
    l1->urlsDropped = [this](const QList<QUrl>& urls) { drop1Drop(urls); };
    connect(l1, &BatchListView::deletePressed, this, [this] { edit_cutClick(true); });
    connect(l1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tf1::onSelectionChanged);
    connect(l1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(l1->viewport()->mapToGlobal(pos)); });
}

void Tf1::connectFields() {
    connect(edit_filename->findChild<QAction*>("edit_filename_browse"), &QAction::triggered, this,
            &Tf1::edit_filenameButtonClick);
    connect(edit_parameter->findChild<QAction*>("edit_parameter_browse"), &QAction::triggered, this,
            &Tf1::edit_parameterButtonClick);
    connect(edit_workingdir->findChild<QAction*>("edit_workingdir_browse"), &QAction::triggered,
            this, &Tf1::edit_workingdirButtonClick);
    connect(combo_command, &QComboBox::activated, this, &Tf1::combo_commandChange);
    connect(combo_prio, &QComboBox::activated, this, &Tf1::combo_prioChange);
    connect(combo_runmode, &QComboBox::activated, this, &Tf1::combo_runmodeChange);
    connect(edit_filename, &QLineEdit::textChanged, this, &Tf1::edit_filenameChange);
    connect(edit_parameter, &QLineEdit::textChanged, this, &Tf1::edit_parameterChange);
    connect(edit_workingdir, &QLineEdit::textChanged, this, &Tf1::edit_workingdirChange);
    connect(spin_delay, &QSpinBox::textChanged, this, &Tf1::spin_delayChange);
    connect(checkbox_wait, &QCheckBox::toggled, this, &Tf1::checkbox_waitClick);
}

// ---- the list and its selection -----------------------------------------------------------

int Tf1::selectedRow() const {
    const QModelIndexList rows = l1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Tf1::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        l1->selectionModel()->clearSelection();
        return;
    }
    l1->selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Tf1::onSelectionChanged() {
    undo_->breakTyping();
    const int row = selectedRow();
    if (row >= 0) {
        l1Changing(row);
        l1Change(row);
    }
    updateMenuStates();
}

void Tf1::l1Changing(int row) {
    TickedBeforeChange = document_.at(static_cast<std::size_t>(row)).Enabled;
}

void Tf1::l1Change(int row) {
    const int selected = selectedRow();
    if (selected < 0 || row < 0 || row >= model_->rowCount()) {
        return;
    }
    if (document_.at(static_cast<std::size_t>(row)).Enabled != TickedBeforeChange) {
        markModified(true);
    }
    fillFieldsFromRow(selected);
}

void Tf1::fillFieldsFromRow(int row) {
    const FlagScope filling(Config.Filling);
    const TBatchItem item = document_.at(static_cast<std::size_t>(row));
    combo_command->setCurrentIndex(entryIgnoringCase(combo_command, item.Command));
    combo_commandChange();
    showText(edit_filename, item.Filename);
    showText(edit_workingdir, item.WorkingDir);
    showText(edit_parameter, item.Parameter);
    combo_prio->setCurrentIndex(entryIgnoringCase(combo_prio, item.Priority));
    spin_delay->setValue(std::clamp(parseInt32(item.Delay).value_or(0), 0, MaximumDelay));
    if (item.Max.empty() && item.Min.empty()) {
        combo_runmode->setCurrentIndex(NormalMode);
    }
    if (isFlagSet(item.Max)) {
        combo_runmode->setCurrentIndex(MaximizedMode);
    }
    if (isFlagSet(item.Min)) {
        combo_runmode->setCurrentIndex(MinimizedMode);
    }
    checkbox_wait->setChecked(isFlagSet(item.Wait));
}

void Tf1::batchAboutToChange(const BatchChange& change) {
    if (change.kind == BatchChange::Kind::TickSet) {
        l1Changing(static_cast<int>(change.row));
    }
}

void Tf1::batchChanged(const BatchChange& change) {
    if (change.kind == BatchChange::Kind::TickSet) {
        l1Change(static_cast<int>(change.row));
    }
    updateMenuStates();
}

// ---- the edit fields ----------------------------------------------------------------------

void Tf1::markModified(bool modified) {
    Config.Modified = modified;
    UpdateToolbar();
}

void Tf1::writeField(BatchField field, const QString& text, Entry entry) {
    const int row = selectedRow();
    if (Config.Filling || row < 0) {
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    const QString name = BatchModel::fieldTitle(field);
    const auto step = entry == Entry::Typed ? undo_->typing(name, at, field) : undo_->step(name);
    if (document_.setField(at, field, bytes(text))) {
        markModified(true);
    }
}

// A script keeps each field on one line, so pasted lines become one: each line end turns into a
// blank in the field itself, whose next change then writes the joined text into the row.
bool Tf1::joinedPastedLines(QLineEdit* field) {
    const std::string text = bytes(field->text());
    if (!hasLineEnd(text)) {
        return false;
    }
    const int cursor = field->cursorPosition();
    field->setText(qt(blankLineEnds(text)));
    field->setCursorPosition(std::min(cursor, static_cast<int>(field->text().size())));
    return true;
}

void Tf1::edit_filenameChange() {
    if (joinedPastedLines(edit_filename)) {
        return;
    }
    writeField(BatchField::Filename, edit_filename->text(), Entry::Typed);
}

void Tf1::edit_workingdirChange() {
    if (joinedPastedLines(edit_workingdir)) {
        return;
    }
    writeField(BatchField::WorkingDir, edit_workingdir->text(), Entry::Typed);
}

void Tf1::edit_parameterChange() {
    if (joinedPastedLines(edit_parameter)) {
        return;
    }
    writeField(BatchField::Parameter, edit_parameter->text(), Entry::Typed);
}

void Tf1::combo_prioChange() {
    writeField(BatchField::Priority, combo_prio->currentText());
}

bool Tf1::runModeCells(int index, std::string& max, std::string& min) {
    switch (index) {
    case NormalMode:
        max.clear();
        min.clear();
        return true;
    case MaximizedMode:
        max = "X";
        min.clear();
        return true;
    case MinimizedMode:
        max.clear();
        min = "X";
        return true;
    default:
        return false;
    }
}

void Tf1::combo_runmodeChange() {
    const int row = selectedRow();
    if (Config.Filling || row < 0) {
        return;
    }
    const auto step = undo_->step("Run Mode");
    std::string max, min;
    if (runModeCells(combo_runmode->currentIndex(), max, min)) {
        document_.setField(static_cast<std::size_t>(row), BatchField::Max, max);
        document_.setField(static_cast<std::size_t>(row), BatchField::Min, min);
    }
    markModified(true);
}

void Tf1::spin_delayChange() {
    writeField(BatchField::Delay, spin_delay->cleanText(), Entry::Typed);
}

void Tf1::checkbox_waitClick() {
    writeField(BatchField::Wait, checkbox_wait->isChecked() ? "X" : "");
}

void Tf1::combo_commandChange() {
    // The fields it clears and the command itself: one step.
    const auto step = undo_->step("Command");
    const int command = combo_command->currentIndex();
    if (command > RunIndex) {
        edit_workingdir->clear();
        checkbox_wait->setChecked(false);
        combo_prio->setCurrentIndex(0);
        combo_runmode->setCurrentIndex(NormalMode);
    }
    if (command == EndProcessIndex || command == KillProcessIndex) {
        showText(edit_filename, ProcessFileName(bytes(edit_filename->text())));
    }
    const bool run = command == RunIndex;
    for (QWidget* field :
         {static_cast<QWidget*>(combo_prio), static_cast<QWidget*>(combo_runmode),
          static_cast<QWidget*>(checkbox_wait), static_cast<QWidget*>(edit_workingdir)}) {
        field->setEnabled(run);
    }
    edit_parameter->setEnabled(command >= RunIndex && command <= 2);
    if (!edit_parameter->isEnabled()) {
        edit_parameter->clear();
    }
    if (!edit_workingdir->isEnabled()) {
        edit_workingdir->clear();
    }
    writeField(BatchField::Command, combo_command->currentText());
}

// ---- browse buttons: a choice is an ordinary edit of its field ------------------------------

void Tf1::edit_filenameButtonClick() {
    const int command = combo_command->currentIndex();
    const std::string filename = bytes(edit_filename->text());
    if (command == DelTreeIndex) {
        const std::string start =
            existingFolder(filename).value_or(existingFolderPart(filename).value_or(ProgramDir));
        const QString folder = FileDialogs::folderName(this, "Select DelTree dir", qt(start));
        if (!folder.isEmpty()) {
            edit_filename->setText(folder);
        }
        return;
    }
    const std::string start = existingFolderPart(filename).value_or(ProgramDir);
    if (command > RunIndex) {
        edit_workingdir->clear(); // whatever the user then does
    }
    const QString chosen = FileDialogs::openFileName(this, qt(start), FileDialogs::ProgramFilter);
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = bytes(chosen);
    if (command == EndProcessIndex || command == KillProcessIndex) {
        edit_filename->setText(qt(platform::filePart(path)));
        return;
    }
    edit_filename->setText(chosen);
    if (command == RunIndex) {
        edit_workingdir->setText(qt(RemoveBackslash(platform::folderPart(path))));
    }
}

void Tf1::edit_parameterButtonClick() {
    const std::string start =
        existingFolderPart(bytes(edit_parameter->text())).value_or(ProgramDir);
    const QString chosen = FileDialogs::openFileName(this, qt(start), FileDialogs::ProgramFilter);
    if (!chosen.isEmpty()) {
        edit_parameter->setText(chosen);
    }
}

void Tf1::edit_workingdirButtonClick() {
    const std::string start =
        existingFolder(bytes(edit_workingdir->text()))
            .value_or(existingFolderPart(bytes(edit_filename->text())).value_or(ProgramDir));
    const QString folder = FileDialogs::folderName(this, "Select working dir", qt(start));
    if (!folder.isEmpty()) {
        edit_workingdir->setText(folder);
    }
}

bool Tf1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* entry :
             {file_new, file_open, file_save, file_execute, file_preview, edit_add, edit_start}) {
            if (entry->shortcut() == pressed) {
                return true; // left unaccepted, so the menu's shortcut acts
            }
        }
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
    combo_command->setCurrentIndex(RunIndex);
    edit_filename->clear();
    edit_workingdir->clear();
    edit_parameter->clear();
    combo_prio->setCurrentIndex(0);
    spin_delay->setValue(0);
    combo_runmode->setCurrentIndex(NormalMode);
    checkbox_wait->setChecked(false);
    combo_commandChange();
}

void Tf1::UpdateToolbar() {
    const bool selected = selectedRow() >= 0;
    button_save->setEnabled(Config.Modified);
    button_execute->setEnabled(selected);
    button_cut->setEnabled(selected);
    button_copy->setEnabled(selected);
    button_paste->setEnabled(Config.ItemCopied);
    // A run works on the batch it was started on: nothing replaces the rows under it.
    button_new->setEnabled(!running_);
    button_open->setEnabled(!running_);
    updateMenuStates();
}

void Tf1::UpdateCaption() {
    setWindowTitle(CurrentFile().empty() ? QString("Tasklane") : "Tasklane - " + qt(CurrentFile()));
}

void Tf1::edit_addClick() {
    const auto step = undo_->step("Add");
    TBatchItem item;
    item.Command = bytes(combo_command->currentText());
    item.Filename = edit_filename->text().isEmpty() ? "New Item" : bytes(edit_filename->text());
    item.WorkingDir = bytes(edit_workingdir->text());
    item.Parameter = bytes(edit_parameter->text());
    item.Priority = bytes(combo_prio->currentText());
    item.Delay = bytes(spin_delay->cleanText());
    item.Wait = checkbox_wait->isChecked() ? "X" : "";
    item.Enabled = true;
    runModeCells(combo_runmode->currentIndex(), item.Max, item.Min);
    document_.append(std::move(item));
    const int row = model_->rowCount() - 1;
    selectRow(row);
    l1->scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
    edit_filename->selectAll();
    edit_filename->setFocus();
    markModified(true);
}

void Tf1::edit_cutClick(bool removes) {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const auto step = undo_->step("Cut");
    ItemClipboard = document_.at(static_cast<std::size_t>(row));
    if (removes) {
        document_.remove(static_cast<std::size_t>(row));
        selectRow(l1->currentIndex().row());
        Config.Modified = !document_.empty();
    }
    Config.ItemCopied = true;
    UpdateToolbar();
}

void Tf1::edit_pasteClick() {
    const auto step = undo_->step("Paste");
    TBatchItem item = ItemClipboard;
    item.Enabled = true;
    const int row = selectedRow();
    if (row < 0) {
        document_.append(std::move(item));
    } else {
        document_.insert(static_cast<std::size_t>(row), std::move(item));
    }
    markModified(true);
}

void Tf1::edit_deleteClick() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const auto step = undo_->step("Delete");
    document_.remove(static_cast<std::size_t>(row));
    selectRow(l1->currentIndex().row());
    markModified(!document_.empty());
}

void Tf1::edit_deleteallClick() {
    if (running_) {
        return;
    }
    const auto step = undo_->step("Delete all");
    document_.clear();
}

void Tf1::edit_undoClick() {
    showHistoryStep(undo_->undo());
}

void Tf1::edit_redoClick() {
    showHistoryStep(undo_->redo());
}

void Tf1::showHistoryStep(std::optional<int> row) {
    if (!row) {
        return;
    }
    selectRow(*row);
    if (*row >= 0) {
        fillFieldsFromRow(*row); // also when that row was selected already
    }
    markModified(!undo_->isClean());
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
    if (text == nullptr) {
        text = field->findChild<QLineEdit*>(); // the text part of the delay box
    }
    return text == nullptr || !(redo ? text->isRedoAvailable() : text->isUndoAvailable());
}

void Tf1::MoveItem(int Source, int Target, bool SelectTarget) {
    const int rows = model_->rowCount();
    if (Source < 0 || Source >= rows || Target < 0 || Target >= rows || Source == Target) {
        return;
    }
    const auto step = undo_->step("Move");
    const int placed = Source < Target ? Target - 1 : Target;
    document_.move(static_cast<std::size_t>(Source), static_cast<std::size_t>(Target));
    selectRow(SelectTarget ? placed + 1 : placed);
    markModified(true);
}

void Tf1::shortcut_upClick() {
    const int row = selectedRow();
    if (row > 0) {
        MoveItem(row, row - 1, false);
    }
}

void Tf1::shortcut_downClick() {
    const int row = selectedRow();
    if (row >= 0 && row + 1 < model_->rowCount()) {
        MoveItem(row + 1, row, true);
    }
}

bool Tf1::l1DragOver(const QPoint& pos) const {
    const int selected = selectedRow();
    const QModelIndex under = l1->indexAt(pos);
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
    const auto step = undo_->step("Drop");
    int added = 0;
    int refused = 0;
    for (const QUrl& url : urls) {
        TBatchItem item;
        item.Command = "Run";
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
    if (refused > 0) {
        s1->showMessage(
            QString("%1 dropped file(s) not added: a name with a line end cannot be kept in a "
                    "script")
                .arg(refused));
    }
    if (added == 0) {
        return;
    }
    const int last = model_->rowCount() - 1;
    selectRow(last);
    l1->setFocus();
    l1->scrollTo(model_->index(last, 0), QAbstractItemView::EnsureVisible);
    markModified(true);
}

void Tf1::dragEnterEvent(QDragEnterEvent* event) {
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
        drop1Drop(event->mimeData()->urls());
    }
}

// ---- documents and runs -------------------------------------------------------------------

void Tf1::LoadBatchFile() {
    {
        const auto loading = undo_->pause();
        document_.LoadBatchFile();
    }
    if (!CurrentFile().empty()) {
        undo_->clear(); // a failed load keeps the rows and their history
    }
    if (!CurrentFile().empty() && !ExecuteMode && !document_.empty()) {
        selectRow(0);
        l1->setFocus();
    }
    updateMenuStates();
}

void Tf1::file_saveClick() {
    if (CurrentFile().empty()) {
        file_saveasClick();
        return;
    }
    const std::string named = withScriptExtension(CurrentFile());
    if (named != CurrentFile()) {
        setCurrentFile(named);
        UpdateCaption();
    }
    if (document_.SaveBatchFile()) {
        undo_->setClean();
        // A script in the autostart folder runs at log-in through an entry beside it.
        if (IsInAutostartFolder(CurrentFile())) {
            const ShellResult entry = WriteAutostartEntry(CurrentFile(), platform::programFile());
            if (!entry.ok && Messages != nullptr) {
                Messages->showError(entry.error);
            }
        }
        mu_AddFile(CurrentFile());
        UpdateToolbar();
    }
}

void Tf1::saveIntoFolder(const std::string& folder) {
    const QString name = FileDialogs::saveFileName(this, qt(folder), FileDialogs::ScriptFilter,
                                                   qt(platform::filePart(CurrentFile())));
    if (name.isEmpty()) {
        return;
    }
    setCurrentFile(bytes(name));
    UpdateCaption();
    file_saveClick();
}

void Tf1::file_savedesktopClick() {
    saveIntoFolder(DesktopDir);
}

void Tf1::file_savestartupClick() {
    if (!platform::isDirectory(StartupDir)) {
        try {
            MakeDirTree(StartupDir);
        } catch (const MakeDirError&) {
            // The dialog then asks for an existing folder elsewhere.
        }
    }
    saveIntoFolder(StartupDir);
}

void Tf1::file_registerClick() {
    // The file type shows the program's own icon, which lives in the resources; the
    // registration copies it from a file.
    Q_INIT_RESOURCE(tasklane);
    QTemporaryDir temporary;
    const QString icon = temporary.filePath("tasklane.png");
    const bool haveIcon = temporary.isValid() && QFile::copy(":/tasklane.png", icon);
    const ShellResult result =
        RegisterScriptFileType(platform::programFile(), haveIcon ? bytes(icon) : std::string());
    if (!result.ok) {
        if (Messages != nullptr) {
            Messages->showError(result.error);
        }
        return;
    }
    data_ShowInfo(1);
}

void Tf1::openHelpPage(const std::string& topic) {
    const std::string page = HelpPagePath(topic);
    if (!page.empty()) {
        // As an address, so a file name with blanks or "#" arrives whole.
        OpenWebPage(
            QUrl::fromLocalFile(qt(page)).toString(QUrl::FullyEncoded).toUtf8().constData());
    }
}

QString Tf1::scriptFolder() const {
    const std::string folder = platform::folderPart(CurrentFile());
    return qt(!folder.empty() && platform::isDirectory(folder) ? folder : ProgramDir);
}

void Tf1::file_saveasClick() {
    const QString name = FileDialogs::saveFileName(this, scriptFolder(), FileDialogs::ScriptFilter);
    if (name.isEmpty()) {
        return;
    }
    setCurrentFile(bytes(name));
    UpdateCaption();
    file_saveClick();
}

bool Tf1::askToSave() {
    if (!Config.Modified) {
        return true;
    }
    switch (isok("Do you want to save changes?")) {
    case AskYes:
        // The command goes on whether or not the save was done.
        file_saveClick();
        return true;
    case AskNo:
        return true;
    default:
        return false;
    }
}

void Tf1::file_newClick() {
    if (running_ || !askToSave()) {
        return;
    }
    Config.Modified = false;
    {
        const auto starting = undo_->pause();
        document_.clear();
    }
    undo_->clear();
    ClearDisplay();
    setCurrentFile({});
    UpdateCaption();
    UpdateToolbar();
}

void Tf1::file_openClick() {
    if (running_ || !askToSave()) {
        return;
    }
    const QString name = FileDialogs::openFileName(this, scriptFolder(), FileDialogs::ScriptFilter);
    if (name.isEmpty()) {
        return;
    }
    setCurrentFile(bytes(name));
    LoadBatchFile();
    if (!CurrentFile().empty()) {
        mu_AddFile(CurrentFile());
    }
    UpdateCaption();
    UpdateToolbar();
}

void Tf1::f1FileHistorySelect(const std::string& path) {
    if (running_ || !askToSave()) {
        return;
    }
    mu_AddFile(path);
    setCurrentFile(path);
    LoadBatchFile();
    UpdateCaption();
    UpdateToolbar();
}

void Tf1::mu_AddFile(const std::string& path) {
    // The settings file keeps one path a line: a path with a line end would stop it from
    // storing any recent file.
    if (hasLineEnd(path)) {
        return;
    }
    QList<QAction*> entries = file_recentfiles->actions();
    while (entries.size() >= MaximumRecentFiles) {
        delete entries.takeLast();
    }
    QAction* entry = nullptr;
    for (QAction* candidate : entries) {
        if (platform::samePathText(bytes(candidate->data().toString()), path)) {
            entry = candidate; // the one nearest the bottom counts
        }
    }
    if (entry == nullptr) {
        // The caption is the plain path: "&" would otherwise mark a shortcut letter.
        entry = new QAction(QString(qt(path)).replace('&', "&&"), file_recentfiles);
        entry->setData(qt(path));
        connect(entry, &QAction::triggered, this,
                [this, entry] { f1FileHistorySelect(bytes(entry->data().toString())); });
    } else {
        file_recentfiles->removeAction(entry);
    }
    QList<QAction*> remaining = file_recentfiles->actions();
    file_recentfiles->insertAction(remaining.isEmpty() ? nullptr : remaining.first(), entry);
    file_recentfiles->setEnabled(!running_);
}

std::vector<std::string> Tf1::recentFiles() const {
    std::vector<std::string> paths;
    for (const QAction* entry : file_recentfiles->actions()) {
        paths.push_back(bytes(entry->data().toString()));
    }
    return paths;
}

void Tf1::main_fileClick() {
    const bool rows = !document_.empty();
    // The commands that replace the rows wait until a run has returned.
    file_new->setEnabled(!running_);
    file_open->setEnabled(!running_);
    file_recentfiles->setEnabled(!running_ && !file_recentfiles->actions().isEmpty());
    file_execute->setEnabled(rows);
    file_preview->setEnabled(rows);
    file_save->setEnabled(Config.Modified);
    file_saveas->setEnabled(rows);
    file_savedesktop->setEnabled(rows && platform::isDirectory(DesktopDir));
    // The desktop's autostart folder is made on its first use, so it may not be there yet.
    file_savestartup->setEnabled(rows && platform::canHaveFolder(StartupDir));
}

void Tf1::main_editClick() {
    const bool selected = selectedRow() >= 0;
    edit_cut->setEnabled(selected);
    edit_copy->setEnabled(selected);
    edit_delete->setEnabled(selected);
    edit_paste->setEnabled(Config.ItemCopied);
    edit_deleteall->setEnabled(!document_.empty() && !running_);
    edit_start->setEnabled(selected && !edit_filename->text().isEmpty());
}

void Tf1::PopupMenu1Popup() {
    const int row = selectedRow();
    const bool selected = row >= 0;
    shortcut_cut->setEnabled(selected);
    shortcut_copy->setEnabled(selected);
    shortcut_delete->setEnabled(selected);
    shortcut_paste->setEnabled(Config.ItemCopied);
    shortcut_start->setEnabled(selected && !edit_filename->text().isEmpty());
    shortcut_up->setEnabled(selected && row > 0);
    shortcut_down->setEnabled(selected && row + 1 < model_->rowCount());
}

void Tf1::updateMenuStates() {
    main_fileClick();
    main_editClick();
    PopupMenu1Popup();
}

void Tf1::UpdateSettingsMenu() {
    settings_1->setChecked(Config.ShowSplash);
    settings_2->setChecked(Config.ShowProgress);
    settings_3->setChecked(Config.ShowMess);
    settings_4->setChecked(Config.Small);
}

void Tf1::settings_1Click() {
    Config.ShowSplash = !Config.ShowSplash;
    settings_1->setChecked(Config.ShowSplash);
}

void Tf1::settings_2Click() {
    Config.ShowProgress = !Config.ShowProgress;
    settings_2->setChecked(Config.ShowProgress);
}

void Tf1::settings_3Click() {
    Config.ShowMess = !Config.ShowMess;
    settings_3->setChecked(Config.ShowMess);
}

// The toolbar panel stands above the edit fields whenever it is shown.
void Tf1::settings_4Click() {
    Config.Small = !Config.Small;
    settings_4->setChecked(Config.Small);
    Panel1->setVisible(Config.Small);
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
        l1->horizontalHeader()->resizeSection(
            column, Reg_ReadColumnWidth(column, l1->horizontalHeader()->sectionSize(column)));
    }
}

void Tf1::whileRunning(const std::function<void()>& run) {
    {
        const FlagScope running(running_);
        UpdateToolbar();
        run();
    }
    UpdateToolbar();
}

// Runs share the stop flag, the progress window and the line list, so one run at a time.
void Tf1::file_executeClick() {
    if (running_) {
        return;
    }
    whileRunning([this] {
        const bool showProgress = Config.ShowProgress;
        const bool showMess = Config.ShowMess;
        Config.ShowProgress = true;
        Config.ShowMess = true;
        Execute(document_, std::string());
        Config.ShowProgress = showProgress;
        Config.ShowMess = showMess;
    });
}

// A window of its own, kept once made; showing it again reads the batch and the system afresh.
void Tf1::file_previewClick() {
    if (preview_ == nullptr) {
        preview_ = new TPreviewForm(this);
    }
    preview_->showPreviews(PreviewBatch(document_.items(), CommandLineArgs));
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}

void Tf1::edit_startClick() {
    const int row = selectedRow();
    if (running_ || row < 0) {
        return;
    }
    // A copy: the row may be edited or removed while a started program is waited for.
    const TBatchItem item = document_.at(static_cast<std::size_t>(row));
    whileRunning([&item] { StartItem(item); });
}

// ---- placement ----------------------------------------------------------------------------

// Qt places a top-level window by its frame's top left corner; the frame's size is known once
// the window manager has framed the window (before, and without one, it is the inside's size).
void Tf1::CenterMainForm(const TRect& workArea) {
    placeByFrame([this, workArea] { move(CenteredPlace(workArea, frameGeometry().size())); });
}

void Tf1::SetFormBounds(const TRect& workArea) {
    placeByFrame([this, workArea] { move(BoundedPlace(workArea, frameGeometry())); });
}

void Tf1::setFrameBounds(const QRect& frame) {
    const QMargins margins = windowFrame(*this);
    unframedSize_ = margins.isNull() ? frame.size() : QSize();
    resize(frame.size().shrunkBy(margins));
    move(frame.topLeft());
}

void Tf1::placeByFrame(std::function<void()> place) {
    place();
    const bool framed = !(windowFrame(*this)).isNull();
    unframedPlacement_ = framed ? nullptr : std::move(place);
}

void Tf1::followFrame() {
    const QMargins margins = windowFrame(*this);
    if (margins.isNull() || (!unframedSize_.isValid() && !unframedPlacement_)) {
        return;
    }
    if (unframedSize_.isValid()) {
        resize(std::exchange(unframedSize_, QSize()).shrunkBy(margins));
    }
    if (const auto place = std::exchange(unframedPlacement_, nullptr)) {
        place();
    }
}

void Tf1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    followFrame();
}

void Tf1::closeEvent(QCloseEvent* event) {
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
    if (Config.Modified) {
        switch (isok("Do you want to save changes?")) {
        case AskYes:
            file_saveClick();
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
    if (Closing) {
        return;
    }
    Closing = true;
    if (running_) {
        StopRequested = true;
    }
    Reg_SaveConfig(editorPlace());
    Reg_Close();
    QCoreApplication::quit();
}

void Tf1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    f1Resize();
    followFrame();
}

void Tf1::f1Resize() {
    const int w = width();
    edit_filename->resize(w - 267, FieldHeight);
    edit_parameter->resize(w - 267, FieldHeight);
    // Its right edge is the other fields' one; the delay field may have moved its left edge.
    edit_workingdir->resize(w - 27 - edit_workingdir->x(), FieldHeight);
}
