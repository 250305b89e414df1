#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// When the file or folder (its path in the file system's bytes) was last modified, in whole
// milliseconds since 1970, the precision in which the toolkit compares these times; none when it
// cannot be read.
std::optional<std::int64_t> ModifiedMilliseconds(const std::string& path);

// The "icon-theme.cache" of one theme folder, as the desktop's icon cache tool writes it: which
// picture names the theme's folders held when it was written. Qt's look-up consults it instead
// of the folders for as long as it is current (no older than the theme folder and than every
// folder it lists), and then finds exactly the names it holds.
class IconThemeCache {
  public:
    // The cache of the theme folder; unusable when there is none or it cannot be read.
    static IconThemeCache open(const QString& themeFolder);

    bool usable() const { return !data_.isEmpty(); }
    // Current as the toolkit judges it: what its look-up then reads instead of the folders.
    bool isCurrent() const { return usable() && current_; }
    // True when the cache was written before that time (a folder changed since is unknown to it).
    bool writtenBefore(std::optional<std::int64_t> milliseconds) const {
        return milliseconds && written_ < *milliseconds;
    }
    // True when the cache holds a picture of exactly this name.
    bool contains(const QString& name) const;

  private:
    QByteArray data_;          // the whole cache; empty when unusable
    std::int64_t written_ = 0; // milliseconds since 1970
    bool current_ = false;
};
