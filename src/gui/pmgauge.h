#pragma once
#include <QColor>
#include <QWidget>

// A horizontal gauge: a bar filled in proportion to its position, with the percentage drawn in
// the filled part.
class TPmGauge final : public QWidget {
    Q_OBJECT
  public:
    explicit TPmGauge(QWidget* parent = nullptr);

    int minValue() const { return MinValue; }
    int maxValue() const { return MaxValue; }
    int progress() const { return Progress; }
    // The maximum never drops below the minimum; the position follows into the new range.
    void setMaxValue(int value);
    // Clamped to minValue..maxValue.
    void setProgress(int value);
    // (position - minimum) * 100 / (maximum - minimum), truncated; 0 for an empty range.
    int percentDone() const;

    QColor foreColor() const { return ForeColor; }
    void setForeColor(const QColor& color);
    QColor backColor() const { return BackColor; }
    void setBackColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Every change goes through here, so the gauge repaints only when its percentage changes.
    void changeRange(int minValue, int maxValue, int progress);

    int MinValue = 0;
    int MaxValue = 100;
    int Progress = 0;
    QColor ForeColor = Qt::black;
    QColor BackColor = Qt::white;
};
