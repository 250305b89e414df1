#pragma once
#include <QByteArray>
#include <QString>

// The "icon-theme.cache" of one theme folder, as the desktop's icon cache tool writes it: which
// picture names the theme's folders hold. Qt's look-up consults it instead of the folders for as
// long as it is current (newer than the theme folder and than every folder it lists), and then
// finds exactly the names it holds; so can we, without reading the folders.
class IconThemeCache {
  public:
    // The cache of the theme folder, if it has one that is current; else an unusable one.
    static IconThemeCache open(const QString& themeFolder);

    bool usable() const { return !data_.isEmpty(); }
    // True when the cache holds a picture of exactly this name.
    bool contains(const QString& name) const;

  private:
    QByteArray data_; // the whole cache; empty when unusable
};
