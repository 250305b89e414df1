#pragma once
#include "gui/move.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <string>

class QFrame;
class QPlainTextEdit;
class QToolButton;
class TPmGauge;

// The progress window of a run: a gauge with a stop button and, when messages are on, a memo
// with the status lines. Frameless, above other windows, a tool window without a taskbar entry
// and without an owner, so it stays up while no other window of the program is shown.
class TProgressForm final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int FormWidth = 524;
    static constexpr int DesignHeight = 183;
    static constexpr int HeightWithMessages = 210;
    static constexpr int HeightWithoutMessages = 72;
    // The memo keeps this many status lines plus the one being added.
    static constexpr int StatusLineLimit = 640;

    TProgressForm();
    ~TProgressForm() override;

    // A status line of the run; a text with line breaks adds one line per line of text.
    void addStatusLine(const std::string& text);
    // A line of the copy engine: no line limit.
    void addMemoLine(const std::string& text);
    int memoLineCount() const;
    QStringList memoLines() const;

    TPmGauge* Gauge1 = nullptr;
    QToolButton* ToolbarButton971 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void ToolbarButton971Click();
    void Panel1MouseDown(QMouseEvent* event);
    void Panel1MouseMove(QMouseEvent* event);
    void Panel1MouseUp(QMouseEvent* event);
    void PaintBoxPaint(QWidget* paintBox);

    void placeInWorkArea();
    void layOutMemo();
    void appendLines(const std::string& text);
    void clearMemo();
    const QImage& imageOf(const QWidget* paintBox) const;

    QFrame* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* PaintBox4 = nullptr;
    QWidget* PaintBox5 = nullptr;
    QWidget* PaintBox6 = nullptr;
    QFrame* Bevel1 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Shape1 = nullptr;
    QWidget* Shape2 = nullptr;
    QImage Image4, Image5, Image6;
    // The decorations are tinted in here before they are drawn.
    QImage WorkBitmap;
    TMove Move1;
    int lineCount_ = 0;
};
