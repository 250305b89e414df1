#include "gui/themeicons.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

namespace {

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

// Adds the names (up to the first dot) of the files in the folder and in its folders down to
// `depth` levels. Links to folders are followed (themes link one size's folder to another); the
// depth bounds a walk through a loop of links.
void addFileNames(const QString& folder, int depth, QSet<QString>& names) {
    const QDir::Filters kinds = depth > 0 ? QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot
                                          : QDir::Files | QDir::NoDotAndDotDot;
    QDirIterator entries(folder, kinds);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isDir()) {
            addFileNames(entry.filePath(), depth - 1, names);
        } else {
            names.insert(entry.fileName().section(QLatin1Char('.'), 0, 0));
        }
    }
}

// The names of the pictures where a theme look-up searches: in the themes of the chain, and
// beside the themes and in the fallback folders (unthemed icons).
QSet<QString> pictureNames() {
    QSet<QString> names;
    const QStringList chain = themeChain();
    for (const QString& folder : QIcon::themeSearchPaths()) {
        addFileNames(folder, 0, names);
        for (const QString& theme : chain) {
            addFileNames(folder + QLatin1Char('/') + theme, ThemeFolderDepth, names);
        }
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        addFileNames(folder, 0, names);
    }
    return names;
}

// The picture names under the theme settings of the moment, found once for those settings.
const QSet<QString>& currentPictureNames() {
    static QString settings;
    static QSet<QString> names;
    const QString current = QStringList{QIcon::themeName(), QIcon::fallbackThemeName(),
                                        QIcon::themeSearchPaths().join(QLatin1Char(':')),
                                        QIcon::fallbackSearchPaths().join(QLatin1Char(':'))}
                                .join(QLatin1Char('\n'));
    if (current != settings) {
        settings = current;
        names = pictureNames();
    }
    return names;
}

} // namespace

bool IconThemeMayHave(const QStringList& names) {
    const QSet<QString>& pictures = currentPictureNames();
    for (QString name : names) {
        for (qsizetype dash = name.size(); dash > 0; dash = name.lastIndexOf(QLatin1Char('-'))) {
            name.truncate(dash);
            if (pictures.contains(name)) {
                return true;
            }
        }
    }
    return false;
}

QIcon StyleIcon(const QStyle& style, QStyle::StandardPixmap icon, const QStringList& themeNames,
                const QWidget* widget) {
    if (IconThemeMayHave(themeNames)) {
        return style.standardIcon(icon, nullptr, widget);
    }
    // A style asks the theme only on behalf of a program that follows the desktop's settings;
    // the theme has none of the names, so the style's own picture is the answer either way.
    const bool desktopAware = QGuiApplication::desktopSettingsAware();
    QGuiApplication::setDesktopSettingsAware(false);
    QIcon standard = style.standardIcon(icon, nullptr, widget);
    QGuiApplication::setDesktopSettingsAware(desktopAware);
    return standard;
}
