#pragma once
#include <QIcon>
#include <QStringList>
#include <QStyle>

// Asking the desktop's icon theme for a name it lacks checks every folder the theme lists, for
// the name and for each shorter name it falls back to ("media-playback" for
// "media-playback-start"), unless the desktop keeps an up-to-date cache of the theme: thousands
// of failed file checks for a toolbar. One walk of the theme's folders tells beforehand which
// names are there at all.

// False only when no picture of one of these names, or of a shorter name a look-up falls back
// to, lies where a theme look-up searches: a look-up would surely fail.
bool IconThemeMayHave(const QStringList& names);

// The style's standard icon, which the style takes from the theme by these names where the
// theme has them. Where it surely has none, the style's own picture is asked for directly.
QIcon StyleIcon(const QStyle& style, QStyle::StandardPixmap icon, const QStringList& themeNames,
                const QWidget* widget = nullptr);
