/*
 * Builds the gauge's grey pictures pixel by pixel from a function of position, then tints them by
 * multiplying each byte with a colour into a buffer the caller keeps between calls.
 */
#include "gui/decorations.h"

#include <algorithm>

namespace {

QImage greyImage(int width, int height, int (*grey)(int x, int y)) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int g = grey(x, y);
            image.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return image;
}

} // namespace

QImage GaugeShadeImage() {
    // Darkest right under the gauge, fading into the background; softer towards both ends.
    return greyImage(476, 8, [](int x, int y) {
        const int edge = std::min(x, 475 - x);
        // Brightens only the six pixels nearest each end: x=0 gives edge 0 and fade 72, so row 7
        // reaches 150+105+72=327, clamped to 255.
        const int fade = edge < 6 ? (6 - edge) * 12 : 0;
        return std::min(255, 150 + y * 15 + fade);
    });
}

QImage GaugeLeftCapImage() {
    return greyImage(2, 18, [](int x, int) { return x == 0 ? 120 : 175; });
}

QImage GaugeRightCapImage() {
    return greyImage(6, 18, [](int x, int y) {
        const int grey = 140 + x * 22 + (y == 0 || y == 17 ? 20 : 0);
        return std::min(255, grey);
    });
}

void MultiplyBlend(const QImage& source, const QColor& tint, QImage& work) {
    const QImage grey = source.convertToFormat(QImage::Format_RGB888);
    // Reallocates only on a size or format change, so repeated blends reuse the caller's buffer.
    if (work.size() != grey.size() || work.format() != QImage::Format_RGB888) {
        work = QImage(grey.size(), QImage::Format_RGB888);
    }
    work.fill(tint);
    const int rowBytes = grey.width() * 3;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* from = grey.constScanLine(y);
        uchar* to = work.scanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            // Bytes are promoted to int before multiplying: a tint of 200 over 128 gives
            // 25600/255, truncated to 100.
            to[i] = static_cast<uchar>(to[i] * from[i] / 255);
        }
    }
}
