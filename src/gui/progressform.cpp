/*
 * Builds the frameless progress window: a gauge row with tinted cap and shade boxes and a stop
 * button, above a log memo framed by margin strips. FormShow runs on each non-spontaneous show. It
 * clears the memo, picks the height from ShowMess and places the window at the saved position or
 * in the middle of the work area. One event filter paints the three decoration boxes and turns
 * left-button drags on the background and the memo into window moves through Move1; the release
 * stores the position in the config. Both the stop button and a close by the user set the
 * program's stop flag.
 */
#include "gui/progressform.h"

#include "common/data.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "gui/decorations.h"
#include "gui/pmgauge.h"
#include "gui/program.h"
#include "settings/config.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {

constexpr QRgb BarColour = qRgb(39, 109, 148);

// A 10-pixel transparent square holding a dark red 8-pixel square with a lighter 6-pixel centre.
QIcon stopGlyph() {
    QPixmap glyph(10, 10);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.fillRect(1, 1, 8, 8, QColor(120, 20, 20));
    painter.fillRect(2, 2, 6, 6, QColor(200, 40, 40));
    return QIcon(glyph);
}

QWidget* plainWidget(QWidget* parent, const char* name, const QRect& geometry) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A strip in the memo's colour, so the memo seems to have a margin.
QWidget* marginStrip(QWidget* parent, const char* name, const QRect& geometry) {
    QWidget* strip = plainWidget(parent, name, geometry);
    strip->setBackgroundRole(QPalette::Base);
    strip->setAutoFillBackground(true);
    return strip;
}

bool isLeftButton(const QMouseEvent* event) {
    return event->button() == Qt::LeftButton;
}

} // namespace

// Move1 is given this window, the one its drags move. The design size is set before FormCreate, so
// the first layout has a size to work from.
TProgressForm::TProgressForm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Move1(this) {
    setObjectName("ProgressForm");
    setWindowTitle("Tasklane");
    resize(FormWidth, DesignHeight);
    FormCreate();
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::FormCreate() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);

    Panel2 = plainWidget(Panel1, "Panel2", QRect(1, 1, FormWidth - 2, 41));
    Gauge1 = new TPmGauge(Panel2);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setGeometry(15, 13, 468, 18);
    Gauge1->setForeColor(QColor(BarColour));
    Gauge1->setBackColor(palette().color(QPalette::Window));
    // A maximum of 0 makes the range empty, so the gauge shows 0% until a run sets its range.
    Gauge1->setMaxValue(0);

    ToolbarButton971 = new QToolButton(Panel2);
    ToolbarButton971->setObjectName("ToolbarButton971");
    ToolbarButton971->setGeometry(494, 13, 20, 18);
    ToolbarButton971->setAutoRaise(false);
    ToolbarButton971->setIcon(stopGlyph());
    ToolbarButton971->setToolTip("Stop");
    ToolbarButton971->setFocusPolicy(Qt::NoFocus);
    connect(ToolbarButton971, &QToolButton::clicked, this, &TProgressForm::ToolbarButton971Click);

    // These are the left cap, the right cap and the shade under the gauge: 13..15, 483..489 and
    // 13..489 across.
    PaintBox5 = plainWidget(Panel2, "PaintBox5", QRect(13, 13, 2, 18));
    PaintBox6 = plainWidget(Panel2, "PaintBox6", QRect(483, 13, 6, 18));
    PaintBox4 = plainWidget(Panel2, "PaintBox4", QRect(13, 31, 476, 8));
    Image4 = GaugeShadeImage();
    Image5 = GaugeLeftCapImage();
    Image6 = GaugeRightCapImage();
    for (QWidget* box : {PaintBox4, PaintBox5, PaintBox6}) {
        box->installEventFilter(this);
    }

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(1, 42, FormWidth - 2, 4);

    Panel3 = plainWidget(Panel1, "Panel3", QRect(1, 46, FormWidth - 2, DesignHeight - 47));
    Shape1 = marginStrip(Panel3, "Shape1", QRect());
    Shape2 = marginStrip(Panel3, "Shape2", QRect());
    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName("Memo1");
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    // A log keeps no history of its own lines: every line added would stay in it till the end.
    Memo1->setUndoRedoEnabled(false);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Background and memo drag the window.
    for (QWidget* handle : {static_cast<QWidget*>(Panel1), Panel2, Panel3, Memo1->viewport()}) {
        // The viewport gets the memo's mouse events, so it is filtered rather than Memo1 itself.
        handle->installEventFilter(this);
    }
    layOutMemo();
}

void TProgressForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutMemo();
}

void TProgressForm::layOutMemo() {
    // Panel1 is null until FormCreate has run, so a resize before then finds nothing to lay out.
    if (Panel1 == nullptr) {
        return;
    }
    Panel1->setGeometry(rect());
    const int panelWidth = width() - 2;
    const int panelHeight = std::max(0, height() - 47);
    Panel3->setGeometry(1, 46, panelWidth, panelHeight);
    Shape1->setGeometry(0, 0, panelWidth, 6);
    Shape2->setGeometry(0, 0, 8, panelHeight);
    // At 524 by 210 the memo gets 514 by 157, inset 8 from the left and 6 from the top behind the
    // strips.
    Memo1->setGeometry(8, 6, panelWidth - 8, std::max(0, panelHeight - 6));
}

void TProgressForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window system's own show (after being minimised, say) is not a new run.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TProgressForm::FormShow() {
    clearMemo();
    // The height is settled first so that centring uses the height the window will have.
    resize(FormWidth, Program().config.ShowMess ? HeightWithMessages : HeightWithoutMessages);
    // Without messages, the 72-high window shows only the gauge row.
    Panel3->setVisible(Program().config.ShowMess);
    // A saved left of 0 or less counts as no saved place, so the window is centred.
    if (Program().config.ProgressLeft > 0) {
        move(Program().config.ProgressLeft, Program().config.ProgressTop);
    } else {
        placeInWorkArea();
    }
}

void TProgressForm::placeInWorkArea() {
    const TRect area = GetWorkArea();
    // A work area with Right 1920 and Bottom 1040 puts a 524-by-210 window at (698, 415).
    move((area.Right - width()) / 2, (area.Bottom - height()) / 2);
}

// Closed by the user through the window manager (its close box or Alt+F4): a stop, as the stop
// button. The runner's own close at the end of a run is not spontaneous and stops nothing.
void TProgressForm::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        Program().stopRequested = true;
    }
    QWidget::closeEvent(event);
}

void TProgressForm::ToolbarButton971Click() {
    // The flag is set before close(), whose close event is then not spontaneous and so sets
    // nothing again.
    Program().stopRequested = true;
    close();
}

void TProgressForm::addStatusLine(const std::string& text) {
    // One line goes per call: at 641 lines the first is cut, leaving 640, and then the new text
    // adds its lines, so single-line texts keep the memo at 641.
    if (memoLineCount() > StatusLineLimit) {
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::Start);
        // Selecting from the start to the next block's start takes the first line with its break,
        // so the second line becomes the first.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        --lineCount_;
    }
    appendLines(text);
}

void TProgressForm::addMemoLine(const std::string& text) {
    appendLines(text);
}

void TProgressForm::appendLines(const std::string& text) {
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty()) {
        lines.emplace_back(); // an empty text is still a line
    }
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    // One edit, laid out once: a Delete's list may hold thousands of names.
    cursor.beginEditBlock();
    for (const auto& line : lines) {
        // The first line takes over the empty block that an empty memo has.
        if (lineCount_ > 0) {
            cursor.insertBlock();
        }
        cursor.insertText(QString::fromStdString(line));
        ++lineCount_;
    }
    cursor.endEditBlock();
    // Keep the newest line in sight.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TProgressForm::clearMemo() {
    // clear() leaves one empty block, and the next first line takes that block over in
    // appendLines.
    Memo1->clear();
    lineCount_ = 0;
}

int TProgressForm::memoLineCount() const {
    return lineCount_;
}

QStringList TProgressForm::memoLines() const {
    QStringList lines;
    // An empty memo still holds one empty block; the count keeps it from being read as one empty
    // line.
    if (lineCount_ == 0) {
        return lines;
    }
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return lines;
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint &&
        (widget == PaintBox4 || widget == PaintBox5 || widget == PaintBox6)) {
        // Returning true keeps the boxes' own painting from running after PaintBoxPaint.
        PaintBoxPaint(widget);
        return true;
    }
    // The dynamic_cast picks out every mouse event type; only press, move and release are handled
    // here, and the others go on to the base filter.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    // Only left-button presses and releases are eaten, and moves while a drag is on, so other
    // buttons still reach the memo.
    case QEvent::MouseButtonPress:
        Panel1MouseDown(mouse);
        return isLeftButton(mouse);
    case QEvent::MouseMove:
        Panel1MouseMove(mouse);
        return Move1.dragging();
    case QEvent::MouseButtonRelease:
        Panel1MouseUp(mouse);
        return isLeftButton(mouse);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TProgressForm::Panel1MouseDown(QMouseEvent* event) {
    if (isLeftButton(event)) {
        Move1.mouseDown(event->globalPosition().toPoint());
    }
}

void TProgressForm::Panel1MouseMove(QMouseEvent* event) {
    // buttons() gives the buttons held during the move, whereas button() is none for a move.
    if (event->buttons() & Qt::LeftButton) {
        Move1.mouseMove(event->globalPosition().toPoint());
    }
}

void TProgressForm::Panel1MouseUp(QMouseEvent* event) {
    if (!isLeftButton(event)) {
        return;
    }
    Move1.mouseUp();
    // The position is saved to the config, so FormShow reuses it at the next show.
    Program().config.ProgressLeft = x();
    Program().config.ProgressTop = y();
}

const QImage& TProgressForm::imageOf(const QWidget* paintBox) const {
    if (paintBox == PaintBox4) {
        return Image4;
    }
    // Any box other than PaintBox4 and PaintBox5 gets Image6.
    return paintBox == PaintBox5 ? Image5 : Image6;
}

void TProgressForm::PaintBoxPaint(QWidget* paintBox) {
    // The image is blended with the box's window colour into the shared WorkBitmap, which is
    // refilled for each box on each paint.
    MultiplyBlend(imageOf(paintBox), paintBox->palette().color(QPalette::Window), WorkBitmap);
    QPainter painter(paintBox);
    painter.drawImage(0, 0, WorkBitmap);
}
