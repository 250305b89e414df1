// The toolbar's glyphs come from the icon theme wherever a theme look-up finds the name (or a
// shorter name it falls back to), and are the program's own drawings otherwise; the browse
// buttons' folder is the theme's or the style's own. Each case lays out real theme folders,
// points the look-up at them and checks what a button would show.
#include "gui/editor/toolbarglyphs.h"
#include "gui/themeicons.h"

#include "support/tempdir.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One icon file, placed relative to the case's folder ("icons/fixture/16x16/actions/x.png").
struct ThemeCase {
    const char* name;
    std::vector<std::string> iconFiles;
    // "Inherits=" line of the fixture theme, if any.
    const char* inherits;
    bool themeGlyph; // the theme's picture, else the program's drawing
};

void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << c.name;
}

const QColor ThemeRed(255, 0, 0);

void writeTheme(const std::string& folder, const char* inherits) {
    std::filesystem::create_directories(folder);
    std::string index = "[Icon Theme]\nName=Fixture\nDirectories=16x16/actions,16x16/apps\n";
    if (inherits != nullptr) {
        index += std::string("Inherits=") + inherits + "\n";
    }
    index += "\n[16x16/actions]\nSize=16\nType=Fixed\n\n[16x16/apps]\nSize=16\nType=Fixed\n";
    writeFile(folder + "/index.theme", index);
}

void writeRedIcon(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(ThemeRed);
    ASSERT_TRUE(red.save(QString::fromStdString(path), "PNG")) << path;
}

class ThemeFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {QIcon::themeName(), QIcon::fallbackThemeName()};
        savedPaths_ = {QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths()};
        for (const char* theme : {"fixture", "parent", "hicolor", "other"}) {
            writeTheme(dir / ("icons/" + std::string(theme)), nullptr);
        }
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(savedPaths_[0]);
        QIcon::setFallbackSearchPaths(savedPaths_[1]);
        QIcon::setThemeName(saved_[0]);
        QIcon::setFallbackThemeName(saved_[1]);
    }
    void useFixtureTheme() {
        QIcon::setThemeSearchPaths({QString::fromStdString(dir / "icons")});
        QIcon::setFallbackSearchPaths({QString::fromStdString(dir / "pixmaps")});
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        QIcon::setThemeName(QStringLiteral("fixture"));
    }

    TempDir dir;
    std::vector<QString> saved_;
    std::vector<QStringList> savedPaths_;
};

class ToolbarGlyphTheme : public ThemeFolders, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ToolbarGlyphTheme, NewShowsTheThemesPictureExactlyWhereTheLookUpFindsOne) {
    const ThemeCase& c = GetParam();
    writeTheme(dir / "icons/fixture", c.inherits);
    for (const std::string& file : c.iconFiles) {
        writeRedIcon(dir / file);
    }
    useFixtureTheme();

    const QIcon glyph = toolbarGlyph(ToolbarGlyph::New);
    ASSERT_FALSE(glyph.isNull());
    const QImage shown = glyph.pixmap(16, 16).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(8, 8) == ThemeRed, c.themeGlyph)
        << "centre pixel " << shown.pixelColor(8, 8).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolbarGlyphTheme,
    ::testing::Values(
        ThemeCase{"inTheTheme", {"icons/fixture/16x16/actions/document-new.png"}, nullptr, true},
        ThemeCase{
            "onlyTheShorterName", {"icons/fixture/16x16/actions/document.png"}, nullptr, true},
        ThemeCase{
            "inAnInheritedTheme", {"icons/parent/16x16/actions/document-new.png"}, "parent", true},
        ThemeCase{"inHicolor", {"icons/hicolor/16x16/actions/document-new.png"}, nullptr, true},
        ThemeCase{"unthemedInTheFallbackFolder", {"pixmaps/document-new.png"}, nullptr, true},
        // Pictures the look-up never reaches: another name, a theme nobody inherits from.
        ThemeCase{"otherNamesOnly",
                  {"icons/fixture/16x16/actions/folder.png",
                   "icons/other/16x16/actions/document-new.png"},
                  nullptr,
                  false},
        ThemeCase{"noPictureAtAll", {}, nullptr, false}),
    [](const ::testing::TestParamInfo<ThemeCase>& c) { return std::string(c.param.name); });

// A theme folder with a current "icon-theme.cache" is judged by the cache alone, as Qt's look-up
// does; of a cache no longer current, the folders changed since it was written are listed and the
// others still judged by the cache. The caches are written by the desktop's own tool.
enum class Added { Never, BeforeTheCache, AfterTheCache };

struct CacheCase {
    const char* name;
    Added picture;                // the picture of "document-new"
    bool otherFolderChangedLater; // a picture added to another folder after the cache
    bool themeGlyph;
};

void PrintTo(const CacheCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolbarGlyphCache : public ThemeFolders, public ::testing::WithParamInterface<CacheCase> {};

void writeIconCache(const std::string& themeFolder) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("gtk-update-icon-cache"),
                                {QStringLiteral("--force"), QStringLiteral("--quiet"),
                                 QString::fromStdString(themeFolder)}),
              0);
    ASSERT_TRUE(std::filesystem::is_regular_file(themeFolder + "/icon-theme.cache"));
}

TEST_P(ToolbarGlyphCache, ThemePictureShownWhereTheCacheOrAChangedFolderHasIt) {
    const CacheCase& c = GetParam();
    const std::string theme = dir / "icons/fixture";
    // Other names in the cache, so that the look-up walks a bucket chain of more than one.
    for (const char* other : {"document-open", "edit-cut", "folder", "list-add", "zoom-in"}) {
        writeRedIcon(theme + "/16x16/actions/" + other + ".png");
    }
    if (c.picture == Added::BeforeTheCache) {
        writeRedIcon(theme + "/16x16/actions/document-new.png");
    }
    writeRedIcon(theme + "/16x16/apps/earlier.png"); // so that the cache lists that folder too
    writeIconCache(theme);
    // The theme as the cache saw it, all older than the cache; whatever changes from now on is
    // newer, however coarse the file system's clock.
    const auto now = std::filesystem::last_write_time(theme + "/icon-theme.cache");
    for (const char* folder : {"", "/16x16", "/16x16/actions", "/16x16/apps"}) {
        std::filesystem::last_write_time(theme + folder, now - std::chrono::seconds(30));
    }
    std::filesystem::last_write_time(theme + "/icon-theme.cache", now - std::chrono::seconds(20));
    if (c.picture == Added::AfterTheCache) {
        writeRedIcon(theme + "/16x16/actions/document-new.png");
    }
    if (c.otherFolderChangedLater) {
        writeRedIcon(theme + "/16x16/apps/later.png");
    }
    useFixtureTheme();
    EXPECT_EQ(toolbarGlyph(ToolbarGlyph::New).pixmap(16, 16).toImage().pixelColor(8, 8) == ThemeRed,
              c.themeGlyph);
    EXPECT_EQ(toolbarGlyph(ToolbarGlyph::Cut).pixmap(16, 16).toImage().pixelColor(8, 8), ThemeRed);
    EXPECT_NE(toolbarGlyph(ToolbarGlyph::Paste).pixmap(16, 16).toImage().pixelColor(8, 8),
              ThemeRed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolbarGlyphCache,
    ::testing::Values(CacheCase{"currentCache", Added::BeforeTheCache, false, true},
                      CacheCase{"pictureAddedAfterTheCache", Added::AfterTheCache, false, true},
                      CacheCase{"pictureKnownToACacheNoLongerCurrent", Added::BeforeTheCache, true,
                                true},
                      CacheCase{"noPictureWhileAnotherFolderChanged", Added::Never, true, false}),
    [](const ::testing::TestParamInfo<CacheCase>& c) { return std::string(c.param.name); });

// A cache cut short, or not a cache at all, newer than every folder: it is passed over and the
// folders are read, as the toolkit reads them then.
TEST_F(ThemeFolders, DamagedCacheIsPassedOverForTheFolders) {
    const std::string real = dir / "real/icons/fixture";
    writeTheme(real, nullptr);
    writeRedIcon(real + "/16x16/actions/zoom-in.png");
    writeIconCache(real);
    const std::string cache = readFile(real + "/icon-theme.cache");
    const std::vector<std::pair<const char*, std::string>> damaged{
        {"cut after the header", cache.substr(0, 16)},
        {"cut in the middle", cache.substr(0, cache.size() / 2)},
        {"not a cache", std::string(cache.size(), '\xff')}};
    int number = 0;
    for (const auto& [name, bytes] : damaged) {
        const std::string icons = dir / ("case" + std::to_string(++number) + "/icons");
        writeTheme(icons + "/fixture", nullptr);
        writeRedIcon(icons + "/fixture/16x16/actions/document-new.png");
        writeFile(icons + "/fixture/icon-theme.cache", bytes);
        std::filesystem::last_write_time(icons + "/fixture/icon-theme.cache",
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::hours(1));
        QIcon::setThemeSearchPaths({QString::fromStdString(icons)});
        QIcon::setThemeName(QStringLiteral("fixture"));
        EXPECT_EQ(toolbarGlyph(ToolbarGlyph::New).pixmap(16, 16).toImage().pixelColor(8, 8),
                  ThemeRed)
            << name;
    }
}

// Themes link one size's folder to another: a picture reached only through such a link is
// shown, and a link back up the theme does not keep the look-up walking.
TEST_F(ToolbarGlyphTheme, FindsAPictureThroughALinkedFolderPastALoop) {
    std::filesystem::create_directories(dir / "icons/fixture/16x16");
    std::filesystem::create_directory_symlink("..", dir / "icons/fixture/16x16/loop");
    writeRedIcon(dir / "shared/actions/edit-paste.png");
    std::filesystem::create_directory_symlink(dir / "shared/actions",
                                              dir / "icons/fixture/16x16/actions");
    useFixtureTheme();
    EXPECT_EQ(toolbarGlyph(ToolbarGlyph::Paste).pixmap(16, 16).toImage().pixelColor(8, 8),
              ThemeRed);
}

// The look-up follows the theme settings of the moment: a picture added to a theme is shown by
// a toolbar made afterwards under another setting.
TEST_F(ToolbarGlyphTheme, FollowsAChangeOfTheme) {
    useFixtureTheme();
    EXPECT_NE(toolbarGlyph(ToolbarGlyph::Cut).pixmap(16, 16).toImage().pixelColor(8, 8), ThemeRed);
    writeRedIcon(dir / "icons/other/16x16/actions/edit-cut.png");
    QIcon::setThemeName(QStringLiteral("other"));
    EXPECT_EQ(toolbarGlyph(ToolbarGlyph::Cut).pixmap(16, 16).toImage().pixelColor(8, 8), ThemeRed);
}

// The folder of the browse buttons: the theme's picture where the theme has one, else the
// picture the style shows when asked on a desktop without such a picture.
TEST_F(ToolbarGlyphTheme, BrowseFolderIsTheThemesOrTheStylesOwn) {
    useFixtureTheme();
    QStyle* style = QApplication::style();
    const QImage stylesOwn = style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16).toImage();
    ASSERT_FALSE(stylesOwn.isNull());
    const QIcon folder = StyleIcon(*style, QStyle::SP_DirOpenIcon, {"folder-open"});
    EXPECT_EQ(folder.pixmap(16, 16).toImage(), stylesOwn);
    EXPECT_TRUE(QGuiApplication::desktopSettingsAware());

    writeRedIcon(dir / "icons/parent/16x16/actions/folder.png");
    QIcon::setThemeName(QStringLiteral("parent"));
    EXPECT_EQ(StyleIcon(*style, QStyle::SP_DirOpenIcon, {"folder-open"})
                  .pixmap(16, 16)
                  .toImage()
                  .pixelColor(8, 8),
              ThemeRed);
}

} // namespace
