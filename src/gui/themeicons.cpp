#include "gui/themeicons.h"

#include "gui/iconthemecache.h"
#include "platform/files.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <string>
#include <vector>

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
// `depth` levels. Links are followed (themes link one size's folder to another); the depth
// bounds a walk through a loop of links. The entries' types come with the listing, so an
// ordinary folder costs one listing and no look-up per entry.
void addFileNames(const std::string& folder, int depth, QSet<QString>& names) {
    const platform::Directory directory = platform::Directory::open(folder);
    std::vector<platform::DirEntry> entries;
    if (!directory.entries(entries)) {
        return;
    }
    for (const platform::DirEntry& entry : entries) {
        const std::string path = folder + '/' + entry.name;
        const bool isFolder =
            entry.type == platform::EntryType::Directory ||
            (entry.type == platform::EntryType::Symlink && platform::isDirectory(path));
        if (isFolder) {
            if (depth > 0) {
                addFileNames(path, depth - 1, names);
            }
        } else if (entry.type == platform::EntryType::File ||
                   (entry.type == platform::EntryType::Symlink && platform::isExistingFile(path))) {
            const std::string stem = entry.name.substr(0, entry.name.find('.'));
            names.insert(QFile::decodeName(QByteArray::fromStdString(stem)));
        }
    }
}

// What a theme look-up can find: per theme folder either its current cache (Qt reads nothing
// else there) or the names its folders hold; plus the unthemed pictures.
struct PictureNames {
    QSet<QString> walked;
    std::vector<IconThemeCache> caches;

    bool contains(const QString& name) const {
        return walked.contains(name) ||
               std::any_of(caches.begin(), caches.end(),
                           [&name](const IconThemeCache& cache) { return cache.contains(name); });
    }
};

// The themes of the chain in every folder of themes (only where the theme is), and the pictures
// beside the themes and in the fallback folders (unthemed icons).
PictureNames pictureNames() {
    PictureNames names;
    const QStringList chain = themeChain();
    for (const QString& folder : QIcon::themeSearchPaths()) {
        addFileNames(QFile::encodeName(folder).toStdString(), 0, names.walked);
        for (const QString& theme : chain) {
            const QString themeFolder = folder + QLatin1Char('/') + theme;
            IconThemeCache cache = IconThemeCache::open(themeFolder);
            if (cache.usable()) {
                names.caches.push_back(std::move(cache));
            } else {
                addFileNames(QFile::encodeName(themeFolder).toStdString(), ThemeFolderDepth,
                             names.walked);
            }
        }
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        addFileNames(QFile::encodeName(folder).toStdString(), 0, names.walked);
    }
    return names;
}

// The picture names under the theme settings of the moment, found once for those settings.
const PictureNames& currentPictureNames() {
    static QString settings;
    static PictureNames names;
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
    const PictureNames& pictures = currentPictureNames();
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
