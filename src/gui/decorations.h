#pragma once
#include <QColor>
#include <QImage>

// Grey-scale pictures around the progress window's gauge, and the tint that makes them follow
// the user's colour scheme.

// The shade under the gauge (476 x 8).
QImage GaugeShadeImage();
// The left end cap of the gauge (2 x 18).
QImage GaugeLeftCapImage();
// The right end cap of the gauge (6 x 18).
QImage GaugeRightCapImage();

// Multiply blend: every byte of `tint` times the matching byte of `source`, divided by 255 and
// truncated, into `work` (24 bits per pixel, as large as `source`).
void MultiplyBlend(const QImage& source, const QColor& tint, QImage& work);
