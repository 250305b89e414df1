#include "gui/iconthemecache.h"

#include "gui/textbytes.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <optional>

namespace {

// The layout (all numbers big-endian): a header of major and minor version (16 bits each), the
// offset of the hash table and the offset of the folder list; the hash table is a bucket count
// and a first-entry offset per bucket (0xffffffff: none); an entry is the offset of the next one
// in its bucket, the offset of its name (zero-terminated) and the offset of its picture list.
constexpr std::uint32_t NoEntry = 0xffffffff;
constexpr std::uint16_t MajorVersion = 1;
// A theme folder's cache is never near this; a larger file is not read.
constexpr qint64 LargestCache = 64 * 1024 * 1024;

std::optional<std::uint32_t> read32(const QByteArray& data, std::uint32_t offset) {
    if (offset > static_cast<std::uint32_t>(data.size()) || data.size() - offset < 4) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

// The zero-terminated text at the offset; nullopt when it runs past the end.
std::optional<QByteArray> textAt(const QByteArray& data, std::uint32_t offset) {
    if (offset >= static_cast<std::uint32_t>(data.size())) {
        return std::nullopt;
    }
    const qsizetype end = data.indexOf('\0', offset);
    if (end < 0) {
        return std::nullopt;
    }
    return data.mid(offset, end - offset);
}

// The cache tool's hash of a name: its bytes as signed chars, h = h * 31 + c.
std::uint32_t nameHash(const QByteArray& name) {
    if (name.isEmpty()) {
        return 0;
    }
    std::uint32_t hash = static_cast<std::uint32_t>(static_cast<signed char>(name[0]));
    for (qsizetype i = 1; i < name.size(); ++i) {
        hash = (hash << 5) - hash + static_cast<std::uint32_t>(static_cast<signed char>(name[i]));
    }
    return hash;
}

// No older than any folder it lists (Qt's test, besides the theme folder's own time).
bool listedFoldersUnchanged(const QByteArray& data, const std::string& themeFolder,
                            std::int64_t written) {
    const auto listOffset = read32(data, 8);
    const auto folders = listOffset ? read32(data, *listOffset) : std::nullopt;
    if (!folders) {
        return false;
    }
    for (std::uint32_t i = 0; i < *folders; ++i) {
        const auto nameOffset = read32(data, *listOffset + 4 + 4 * i);
        const auto folder = nameOffset ? textAt(data, *nameOffset) : std::nullopt;
        if (!folder) {
            return false;
        }
        const auto modified = ModifiedMilliseconds(themeFolder + '/' + folder->toStdString());
        if (modified && written < *modified) {
            return false;
        }
    }
    return true;
}

// The header, the bucket table and the folder list lie within the file: a cut or damaged cache
// is no cache (the toolkit then reads the folders themselves).
bool wellFormed(const QByteArray& data) {
    const auto version = read32(data, 0);
    if (!version || (*version >> 16) != MajorVersion) {
        return false;
    }
    for (const std::uint32_t table : {4u, 8u}) {
        const auto offset = read32(data, table);
        const auto count = offset ? read32(data, *offset) : std::nullopt;
        if (!count || (data.size() - *offset - 4) / 4 < *count) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::int64_t> ModifiedMilliseconds(const std::string& path) {
    const auto nanoseconds = platform::modificationTime(path);
    if (!nanoseconds) {
        return std::nullopt;
    }
    // Rounded down, before 1970 too, as the toolkit turns a file's time into milliseconds.
    constexpr std::int64_t PerMillisecond = 1'000'000;
    return *nanoseconds / PerMillisecond - (*nanoseconds % PerMillisecond < 0 ? 1 : 0);
}

IconThemeCache IconThemeCache::open(const QString& themeFolder) {
    IconThemeCache cache;
    const QFileInfo info(themeFolder + QLatin1String("/icon-theme.cache"));
    if (!info.isFile() || info.size() > LargestCache) {
        return cache;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return cache;
    }
    const QByteArray data = file.readAll();
    if (!wellFormed(data)) {
        return cache;
    }
    const auto written = ModifiedMilliseconds(textBytes(info.filePath()));
    if (!written) {
        return cache;
    }
    cache.data_ = data;
    cache.written_ = *written;
    const std::string folder = textBytes(themeFolder);
    cache.current_ = !cache.writtenBefore(ModifiedMilliseconds(folder)) &&
                     listedFoldersUnchanged(data, folder, cache.written_);
    return cache;
}

bool IconThemeCache::contains(const QString& name) const {
    const auto hashOffset = read32(data_, 4);
    const auto buckets = hashOffset ? read32(data_, *hashOffset) : std::nullopt;
    if (!buckets || *buckets == 0) {
        return false;
    }
    const QByteArray wanted = name.toUtf8();
    auto entry = read32(data_, *hashOffset + 4 + 4 * (nameHash(wanted) % *buckets));
    // A damaged cache could chain in a circle; no bucket holds more entries than the file bytes.
    for (qsizetype steps = 0; entry && *entry != NoEntry && steps < data_.size(); ++steps) {
        const auto nameOffset = read32(data_, *entry + 4);
        const auto entryName = nameOffset ? textAt(data_, *nameOffset) : std::nullopt;
        if (entryName && *entryName == wanted) {
            return true;
        }
        entry = read32(data_, *entry);
    }
    return false;
}
