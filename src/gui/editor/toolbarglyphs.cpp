/*
 * Gives the toolbar its icons. Each glyph has a standard icon-theme name, and a fallback that
 * drawnGlyph paints with QPainter on a 24-pixel transparent pixmap from pages, plus signs and
 * simple shapes. toolbarGlyph asks IconThemeMayHave first. When the theme surely lacks the name,
 * the drawing is used directly. Otherwise the theme's icon is used, with the drawing as its
 * fallback.
 */
#include "gui/editor/toolbarglyphs.h"

#include "gui/themeicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The side of every drawn pixmap in pixels; all glyph coordinates below assume a 24 by 24 canvas.
constexpr int Size = 24;
const QColor Ink(45, 62, 80);
const QColor Paper(250, 250, 246);
const QColor Accent(39, 109, 148);

// A sheet with its top-right corner cut `fold` units in, and two lines for the fold's edges. The
// Paper fill lets a later page cover an earlier one, as Copy and Paste rely on.
void drawPage(QPainter& p, QRectF page) {
    const qreal fold = 5;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    p.setBrush(Paper);
    p.setPen(QPen(Ink, 1.2));
    p.drawPath(outline);
    p.drawLine(QPointF(page.right() - fold, page.top()),
               QPointF(page.right() - fold, page.top() + fold));
    p.drawLine(QPointF(page.right() - fold, page.top() + fold),
               QPointF(page.right(), page.top() + fold));
}

// Round-capped and 3 wide; each arm reaches `arm` from the centre, so arm 7 at (12, 12) spans 5 to
// 19 on both axes.
void drawPlus(QPainter& p, QPointF centre, qreal arm, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// Each case sets the pen, and the brush where it fills, before it draws, so nothing depends on
// what an earlier glyph left in the painter.
void drawGlyph(QPainter& p, ToolbarGlyph glyph) {
    switch (glyph) {
    case ToolbarGlyph::New:
        drawPage(p, QRectF(5, 2.5, 14, 19));
        drawPlus(p, QPointF(17, 17), 3.5, Accent);
        break;
    case ToolbarGlyph::Open:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(232, 196, 110));
        p.drawRect(QRectF(2.5, 6.5, 19, 13));
        p.setBrush(QColor(245, 215, 140));
        p.drawPolygon(QPolygonF(
            {QPointF(5, 10.5), QPointF(22.5, 10.5), QPointF(19.5, 19.5), QPointF(2.5, 19.5)}));
        break;
    case ToolbarGlyph::Save:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
        break;
    case ToolbarGlyph::Add:
        drawPlus(p, QPointF(12, 12), 7, QColor(46, 139, 87));
        break;
    case ToolbarGlyph::Cut:
        p.setPen(QPen(Ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7, 3), QPointF(15.5, 15));
        p.drawLine(QPointF(17, 3), QPointF(8.5, 15));
        p.setPen(QPen(QColor(180, 40, 40), 1.8));
        p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
        p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
        break;
    case ToolbarGlyph::Copy:
        drawPage(p, QRectF(3.5, 2.5, 11, 14));
        drawPage(p, QRectF(9.5, 7.5, 11, 14));
        break;
    case ToolbarGlyph::Paste:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(196, 150, 90));
        p.drawRoundedRect(QRectF(3.5, 4.5, 15, 17), 1.5, 1.5);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(7.5, 2.5, 7, 4));
        drawPage(p, QRectF(10.5, 9.5, 10, 12));
        break;
    case ToolbarGlyph::Execute:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(46, 139, 87));
        p.drawPolygon(QPolygonF({QPointF(6.5, 3.5), QPointF(20.5, 12), QPointF(6.5, 20.5)}));
        break;
    }
}

// The transparent fill means only the glyph's strokes and fills show on the toolbar; painter.end()
// finishes painting before the pixmap goes into the icon.
QIcon drawnGlyph(ToolbarGlyph glyph) {
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGlyph(painter, glyph);
    painter.end();
    return QIcon(pixmap);
}

// The switch covers every enumerator; the final return is reached only for a value outside the
// enumeration, such as one cast from an integer.
const char* themeName(ToolbarGlyph glyph) {
    switch (glyph) {
    case ToolbarGlyph::New:
        return "document-new";
    case ToolbarGlyph::Open:
        return "document-open";
    case ToolbarGlyph::Save:
        return "document-save";
    case ToolbarGlyph::Add:
        return "list-add";
    case ToolbarGlyph::Cut:
        return "edit-cut";
    case ToolbarGlyph::Copy:
        return "edit-copy";
    case ToolbarGlyph::Paste:
        return "edit-paste";
    case ToolbarGlyph::Execute:
        return "media-playback-start";
    }
    return "";
}

} // namespace

// The drawing is painted in both branches: once as the whole icon, once as the theme look-up's
// fallback.
QIcon toolbarGlyph(ToolbarGlyph glyph) {
    const QString name = QString::fromLatin1(themeName(glyph));
    // Given a one-name list; a no here skips the theme look-up entirely.
    if (!IconThemeMayHave({name})) {
        return drawnGlyph(glyph);
    }
    return QIcon::fromTheme(name, drawnGlyph(glyph));
}
