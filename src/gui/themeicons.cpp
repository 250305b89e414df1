#include "gui/themeicons.h"

#include "gui/iconthemecache.h"
#include "gui/textbytes.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// What a theme's index.theme tells a look-up: the themes it inherits from, and (in its text)
// the folders of pictures it searches. Those are read only for a theme folder whose cache does
// not answer: a theme lists hundreds of folders, hicolor over 600.
struct ThemeIndex {
    QStringList inherits;
    QByteArray text;
};

// Calls `take` with each line of an index.theme, trimmed, and the section it stands in.
template <typename Take> void forEachIndexLine(QByteArrayView text, Take take) {
    QByteArrayView section;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.sliced(1, line.size() - 2);
        } else {
            take(section, line);
        }
    }
}

ThemeIndex parseThemeIndex(QByteArray text) {
    ThemeIndex index;
    forEachIndexLine(text, [&index](QByteArrayView section, QByteArrayView line) {
        if (section == "Icon Theme" && line.startsWith("Inherits=")) {
            index.inherits
                << QString::fromUtf8(line.sliced(9)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
    });
    index.text = std::move(text);
    return index;
}

// The folders of pictures an index lists: every section with a size, as the toolkit reads them.
std::vector<QByteArrayView> pictureFolders(QByteArrayView indexText) {
    std::vector<QByteArrayView> folders;
    forEachIndexLine(indexText, [&folders](QByteArrayView section, QByteArrayView line) {
        if (section != "Icon Theme" && line.startsWith("Size=")) {
            folders.push_back(section);
        }
    });
    return folders;
}

// The index of a theme: the first index.theme of that name in the folders of themes, the one the
// toolkit reads.
ThemeIndex readThemeIndex(const QString& theme) {
    for (const QString& folder : QIcon::themeSearchPaths()) {
        QFile file(folder + QLatin1Char('/') + theme + QLatin1String("/index.theme"));
        if (file.open(QIODevice::ReadOnly)) {
            return parseThemeIndex(file.readAll());
        }
    }
    return {};
}

// Every theme a look-up may reach, with its index: the current one, the fallback, hicolor (the
// end of every chain) and all the themes these inherit from.
std::vector<std::pair<QString, ThemeIndex>> themeChain() {
    QStringList pending{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    std::vector<std::pair<QString, ThemeIndex>> chain;
    QStringList seen;
    while (!pending.isEmpty()) {
        const QString theme = pending.takeFirst().trimmed();
        if (theme.isEmpty() || seen.contains(theme)) {
            continue;
        }
        seen << theme;
        ThemeIndex index = readThemeIndex(theme);
        pending << index.inherits;
        chain.emplace_back(theme, std::move(index));
    }
    return chain;
}

enum class EntryKind { Files, Folders };

// Calls `take` with the name of each file, or each folder, of the folder, links to them
// included. The entries' types come with the listing, so a folder costs one listing and a
// look-up only per link.
template <typename Take> void forEachEntry(const std::string& path, EntryKind kind, Take take) {
    std::vector<platform::DirEntry> entries;
    if (!platform::Directory::open(path).entries(entries)) {
        return;
    }
    const bool folders = kind == EntryKind::Folders;
    const auto linksToWanted = [&](const platform::DirEntry& entry) {
        const std::string target = path + '/' + entry.name;
        return folders ? platform::isDirectory(target) : platform::isExistingFile(target);
    };
    for (const platform::DirEntry& entry : entries) {
        if (entry.type == (folders ? platform::EntryType::Directory : platform::EntryType::File) ||
            (entry.type == platform::EntryType::Symlink && linksToWanted(entry))) {
            take(entry.name);
        }
    }
}

// Adds the names (up to the first dot) of the files in the folder.
void addFileNames(const std::string& folder, QSet<QString>& names) {
    forEachEntry(folder, EntryKind::Files, [&names](const std::string& name) {
        names.insert(qtText(name.substr(0, name.find('.'))));
    });
}

// The names of the folders in the folder.
std::unordered_set<std::string> folderNames(const std::string& folder) {
    std::unordered_set<std::string> names;
    forEachEntry(folder, EntryKind::Folders,
                 [&names](const std::string& name) { names.insert(name); });
    return names;
}

// What a theme look-up can find: per theme folder its cache, where the cache knows the folder,
// and the names of the picture folders it does not know; plus the unthemed pictures.
struct PictureNames {
    QSet<QString> listed;
    std::vector<IconThemeCache> caches;

    bool contains(const QString& name) const {
        return listed.contains(name) ||
               std::any_of(caches.begin(), caches.end(),
                           [&name](const IconThemeCache& cache) { return cache.contains(name); });
    }
};

// A current cache is all the toolkit reads of a theme folder. Of a cache that is not current,
// the folders that have not changed since it was written are still known to it (a folder changes
// whenever a picture is added to it or taken away); only the others are listed.
void addThemeFolder(const QString& themeFolder, const ThemeIndex& index, PictureNames& names) {
    IconThemeCache cache = IconThemeCache::open(themeFolder);
    if (cache.isCurrent()) {
        names.caches.push_back(std::move(cache));
        return;
    }
    // An index names folders of many sizes a theme does not have (hicolor over 600 folders, of
    // which most are absent): one listing of the theme folder tells which sizes are there.
    const std::string themePath = textBytes(themeFolder);
    const std::unordered_set<std::string> present = folderNames(themePath);
    for (const QByteArrayView pictureFolder : pictureFolders(index.text)) {
        const qsizetype slash = pictureFolder.indexOf('/');
        const QByteArrayView size = slash < 0 ? pictureFolder : pictureFolder.first(slash);
        if (!present.contains(std::string(size.data(), size.size()))) {
            continue;
        }
        const std::string folder =
            themePath + '/' + std::string(pictureFolder.data(), pictureFolder.size());
        if (!cache.usable() || cache.writtenBefore(ModifiedMilliseconds(folder))) {
            addFileNames(folder, names.listed);
        }
    }
    if (cache.usable()) {
        names.caches.push_back(std::move(cache));
    }
}

// The themes of the chain in every folder of themes (only where the theme is), and the pictures
// beside the themes and in the fallback folders (unthemed icons).
PictureNames pictureNames() {
    PictureNames names;
    const auto chain = themeChain();
    for (const QString& folder : QIcon::themeSearchPaths()) {
        addFileNames(textBytes(folder), names.listed);
        for (const auto& [theme, index] : chain) {
            const QString themeFolder = folder + QLatin1Char('/') + theme;
            if (QFileInfo(themeFolder).isDir()) {
                addThemeFolder(themeFolder, index, names);
            }
        }
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        addFileNames(textBytes(folder), names.listed);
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
