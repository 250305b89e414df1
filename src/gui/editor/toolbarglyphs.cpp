#include "gui/editor/toolbarglyphs.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QStringList>

#include <array>

namespace {

constexpr int Size = 24;
const QColor Ink(45, 62, 80);
const QColor Paper(250, 250, 246);
const QColor Accent(39, 109, 148);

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

void drawPlus(QPainter& p, QPointF centre, qreal arm, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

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

QIcon drawnGlyph(ToolbarGlyph glyph) {
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGlyph(painter, glyph);
    painter.end();
    return QIcon(pixmap);
}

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

constexpr std::array AllGlyphs{ToolbarGlyph::New,   ToolbarGlyph::Open,   ToolbarGlyph::Save,
                               ToolbarGlyph::Add,   ToolbarGlyph::Cut,    ToolbarGlyph::Copy,
                               ToolbarGlyph::Paste, ToolbarGlyph::Execute};

// The names a theme look-up of the glyphs tries: each name and the shorter ones it falls back to
// ("media-playback-start", "media-playback", "media").
QStringList lookedUpNames() {
    QStringList names;
    for (const ToolbarGlyph glyph : AllGlyphs) {
        QString name = QString::fromLatin1(themeName(glyph));
        for (qsizetype dash = name.size(); dash > 0; dash = name.lastIndexOf(QLatin1Char('-'))) {
            name.truncate(dash);
            names << name;
        }
    }
    return names;
}

// The themes a theme's index.theme names as those it inherits from, in every folder of themes.
QStringList inheritedThemes(const QString& theme) {
    QStringList parents;
    for (const QString& folder : QIcon::themeSearchPaths()) {
        QFile index(folder + QLatin1Char('/') + theme + QLatin1String("/index.theme"));
        if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        while (!index.atEnd()) {
            const QByteArray line = index.readLine().trimmed();
            if (line.startsWith("Inherits=")) {
                parents
                    << QString::fromUtf8(line.mid(9)).split(QLatin1Char(','), Qt::SkipEmptyParts);
            }
        }
    }
    return parents;
}

// Every theme a look-up may reach: the current one, the fallback, hicolor (the end of every
// chain) and all the themes these inherit from.
QStringList themeChain() {
    QStringList pending{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    QStringList chain;
    while (!pending.isEmpty()) {
        const QString theme = pending.takeFirst().trimmed();
        if (theme.isEmpty() || chain.contains(theme)) {
            continue;
        }
        chain << theme;
        pending << inheritedThemes(theme);
    }
    return chain;
}

// Folders below a theme's folder that are searched: a theme lists its folders of pictures by
// size and kind ("16x16/actions", "scalable/actions"), two levels down, sometimes three.
constexpr int ThemeFolderDepth = 4;

// Whether a file named after one of `names` (with any extension) lies in the folder or in its
// folders down to `depth` levels. Links to folders are followed (themes link one size's folder
// to another); the depth bounds a walk through a loop of links.
bool holdsFileNamed(const QString& folder, const QSet<QString>& names, int depth) {
    const QDir::Filters kinds = depth > 0 ? QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot
                                          : QDir::Files | QDir::NoDotAndDotDot;
    QDirIterator entries(folder, kinds);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isDir()) {
            if (holdsFileNamed(entry.filePath(), names, depth - 1)) {
                return true;
            }
        } else if (names.contains(entry.fileName().section(QLatin1Char('.'), 0, 0))) {
            return true;
        }
    }
    return false;
}

// Whether a file of one of the glyphs' theme names lies in a folder a theme look-up searches:
// in the themes of the chain, or beside the themes and in the fallback folders (unthemed
// icons). When none does, the look-up can only fail.
bool iconFilesMayExist() {
    const QStringList lookedUp = lookedUpNames();
    const QSet<QString> names(lookedUp.begin(), lookedUp.end());
    const QStringList chain = themeChain();
    for (const QString& folder : QIcon::themeSearchPaths()) {
        if (holdsFileNamed(folder, names, 0)) {
            return true;
        }
        for (const QString& theme : chain) {
            if (holdsFileNamed(folder + QLatin1Char('/') + theme, names, ThemeFolderDepth)) {
                return true;
            }
        }
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        if (holdsFileNamed(folder, names, 0)) {
            return true;
        }
    }
    return false;
}

// Asking the theme for a name it lacks checks every folder the theme lists, for the name and
// each shorter one, unless the desktop keeps an up-to-date cache of the theme; for the toolbar
// that was thousands of failed file checks at each start of the editor. One walk of the
// theme's folders tells beforehand whether any of the names is there at all. The answer holds
// for the theme settings it was found under.
bool themeMayHaveGlyphs() {
    static QString settings;
    static bool mayHave = true;
    const QString current = QStringList{QIcon::themeName(), QIcon::fallbackThemeName(),
                                        QIcon::themeSearchPaths().join(QLatin1Char(':')),
                                        QIcon::fallbackSearchPaths().join(QLatin1Char(':'))}
                                .join(QLatin1Char('\n'));
    if (current != settings) {
        settings = current;
        mayHave = iconFilesMayExist();
    }
    return mayHave;
}

} // namespace

QIcon toolbarGlyph(ToolbarGlyph glyph) {
    if (!themeMayHaveGlyphs()) {
        return drawnGlyph(glyph);
    }
    return QIcon::fromTheme(QString::fromLatin1(themeName(glyph)), drawnGlyph(glyph));
}
