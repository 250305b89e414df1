/*
 * Draws a bar filled in proportion to a position that is kept inside MinValue..MaxValue, with the
 * percentage written inside the fill. Every setter goes through changeRange, which repaints only
 * when the whole-number percentage changes.
 */
#include "gui/pmgauge.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TPmGauge::TPmGauge(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPmGauge::setMaxValue(int value) {
    changeRange(MinValue, std::max(value, MinValue), Progress);
}

void TPmGauge::setProgress(int value) {
    changeRange(MinValue, MaxValue, value);
}

// A range of 0..200 at 50 gives 25; at 199 it gives 99, since the result is truncated.
int TPmGauge::percentDone() const {
    if (MaxValue == MinValue) {
        return 0;
    }
    // 64-bit: the product overflows 32 bits for positions above about 21 million.
    return static_cast<int>(static_cast<long long>(Progress - MinValue) * 100 /
                            (static_cast<long long>(MaxValue) - MinValue));
}

void TPmGauge::setForeColor(const QColor& color) {
    ForeColor = color;
    update();
}

void TPmGauge::setBackColor(const QColor& color) {
    BackColor = color;
    update();
}

void TPmGauge::changeRange(int minValue, int maxValue, int progress) {
    const int before = percentDone();
    MinValue = minValue;
    MaxValue = maxValue;
    // The clamp keeps the position inside the new range, so a lowered maximum pulls the position
    // down with it.
    Progress = std::clamp(progress, MinValue, MaxValue);
    if (percentDone() != before) {
        update();
    }
}

void TPmGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int percent = percentDone();
    // A 468-wide gauge at 25% fills 117 pixels.
    const int filled = width() * percent / 100;
    painter.fillRect(rect(), BackColor);
    const QRect bar(0, 0, filled, height());
    painter.fillRect(bar, ForeColor);

    const QString text = QString::asprintf("%d%%", percent);
    // The text only goes where the filled part has room for it.
    if (filled < painter.fontMetrics().horizontalAdvance(text) + 2) {
        return;
    }
    painter.setPen(Qt::white);
    painter.drawText(bar, Qt::AlignCenter, text);
}
