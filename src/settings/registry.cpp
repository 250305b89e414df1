/*
 * Keeps the program's settings in one IniFile that Reg_init chooses and opens. Reg_init must run
 * before the other calls, and until then or after Reg_Close the calls that use the file return
 * defaults or false. Loading copies each key into Config through readInt and readFlag, taking the
 * field's default where a key is missing or not a number. A save holds every write in memory, sets
 * the keys in a fixed order through KeyWriter, and replaces the file once. Column widths and
 * recent files are read on demand rather than into Config.
 */
#include "settings/registry.h"

#include "common/data.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/inifile.h"
#include "settings/versioninfo.h"
#include "shell/helppages.h"

#include <charconv>
#include <memory>

// Both are set by Reg_init; they stay empty and false until then.
std::string ProgramFilesDir;
bool Is64BitSystem = false;

namespace {

// readInt and readFlag dereference this without a check, so they may be called only after a caller
// has tested it.
std::unique_ptr<IniFile> settings;

// Settings go beside the program only for a copy unpacked in a folder of the user's own. An
// installed program, whoever runs it (root included, who may write anywhere), never writes into
// its own folder: a package manager would leave the file behind.
bool settingsBesideProgram() {
    const std::string folder = platform::resolvedPath(ProgramDir);
    return !folder.empty() && platform::isWritableFolder(folder) && platform::isOwnFolder(folder) &&
           !platform::isSystemFolder(AddBackslash(folder)) && !RunsFromInstallation();
}

std::string settingsPath() {
    if (settingsBesideProgram()) {
        return ProgramDir + SettingsFileName;
    }
    // Otherwise the settings go in a Tasklane subfolder of the user's configuration folder; it
    // need not exist yet, since Reg_SaveConfig creates it before the first write.
    const char separator = platform::separator();
    return platform::userConfigFolder() + separator + "Tasklane" + separator + SettingsFileName;
}

// Decimal with an optional sign, or hexadecimal after "0x"; nullopt for anything else.
std::optional<std::int32_t> parseSettingInt(std::string_view text) {
    // Hexadecimal digits are read unsigned and then cast, so the full 32-bit range wraps:
    // "0xFFFFFFFF" gives -1. A value above that range, or a sign after "0x", fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t value = 0;
        const auto* end = text.data() + text.size();
        const auto r = std::from_chars(text.data() + 2, end, value, 16);
        // Trailing characters, as in "0x1Fz", make the whole value invalid rather than stopping at
        // the last digit.
        if (r.ec != std::errc() || r.ptr != end) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }
    return parseInt32(text);
}

std::int32_t readInt(const char* section, const char* key, std::int32_t fallback) {
    const auto text = settings->readString(section, key);
    if (!text) {
        return fallback;
    }
    // A value that is present but not a number also yields the fallback, so a bad hand edit never
    // reaches Config as zero.
    return parseSettingInt(*text).value_or(fallback);
}

bool readFlag(const char* section, const char* key, bool fallback) {
    // Any non-zero number counts as set, so "2" or "0x10" reads as true; the fallback goes in as 1
    // or 0 and comes back out unchanged.
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

// Writes keys in order until one fails; then every later write is skipped.
class KeyWriter {
  public:
    explicit KeyWriter(IniFile& file) : file_(file) {}
    KeyWriter& text(const char* section, const std::string& key, const std::string& value) {
        // Because of the short-circuit, writeString is not called once ok_ is false, so no key
        // after a failed one changes.
        ok_ = ok_ && file_.writeString(section, key, value);
        return *this;
    }
    KeyWriter& number(const char* section, const std::string& key, std::int64_t value) {
        return text(section, key, std::to_string(value));
    }
    KeyWriter& flag(const char* section, const std::string& key, bool value) {
        // Flags are stored as "1" or "0", which readFlag reads back as non-zero or zero.
        return text(section, key, value ? "1" : "0");
    }
    bool ok() const { return ok_; }

  private:
    IniFile& file_;
    bool ok_ = true;
};

} // namespace

void Reg_init() {
    Is64BitSystem = platform::is64BitMachine();
    ProgramFilesDir = AddBackslash(platform::programFilesFolder());
    settings = std::make_unique<IniFile>(settingsPath());
}

void Reg_LoadConfig() {
    if (!settings) {
        return;
    }
    // A missing key gives an empty string; every save rewrites it with the running program's name
    // and version.
    Config.Version = settings->readString("Information", "Version").value_or("");
    Config.VersionNumber = readInt("Information", "VersionNumber", 400);
    Config.Count = readInt("Information", "Count", 0);
    // This stays true only until the first save, which always stores 0.
    Config.FirstRun = readFlag("Options", "FirstRun", true);
    Config.DonationDoNotBother = readFlag("Options", "DonationDoNotBother", false);
    Config.DonationShownCount = readInt("Options", "DonationShownCount", 0);
    // A missing install date becomes today's day number, so the donation count starts on the first
    // run and is fixed once a save stores it.
    Config.InstallDate = readInt("Options", "InstallDate",
                                 static_cast<std::int32_t>(platform::localTimeNow().dayNumber));
    Config.ShowSplash = readFlag("Options", "ShowSplash", true);
    Config.ShowProgress = readFlag("Options", "ShowProgress", true);
    Config.ShowMess = readFlag("Options", "ShowMess", true);
    // Set by hand only; the line stays as the user wrote it when the settings are saved.
    Config.KeepHistory = readFlag("Options", "KeepHistory", true);
    Config.Small = readFlag("Options", "Small", true);
    Config.Left = readInt("Form", "Left", 10);
    Config.Top = readInt("Form", "Top", 10);
    Config.Width = readInt("Form", "Width", 640);
    Config.Height = readInt("Form", "Height", 450);
    Config.ProgressLeft = readInt("Form", "ProgressLeft", -1);
    Config.ProgressTop = readInt("Form", "ProgressTop", -1);
}

namespace {

// Every key of a save; false at the first key that could not be set.
bool writeConfigKeys(IniFile& file, const EditorPlace& editor) {
    const auto now = platform::localTimeNow();
    const std::string version = VersionInfo.ProductName + " " + VersionInfo.ProductVersion + " - " +
                                VersionInfo.FileVersion;
    KeyWriter w(file);
    // VersionNumber is always written as 400, whatever was read. The window position and size come
    // from the editor, not Config; only the progress position comes from Config.
    w.text("Information", "Version", version)
        .number("Information", "VersionNumber", 400)
        .text("Information", "GetTasklaneAt", HomePageAddress)
        .text("Information", "Time", now.shortDate + " " + now.longTime)
        .number("Information", "Count", Config.Count)
        .flag("Options", "ShowSplash", Config.ShowSplash)
        .flag("Options", "ShowProgress", Config.ShowProgress)
        .flag("Options", "ShowMess", Config.ShowMess)
        .flag("Options", "Small", Config.Small)
        .flag("Options", "FirstRun", false)
        .number("Options", "InstallDate", Config.InstallDate)
        .number("Options", "DonationShownCount", Config.DonationShownCount)
        .flag("Options", "DonationDoNotBother", Config.DonationDoNotBother)
        .number("Form", "Left", editor.Left)
        .number("Form", "Top", editor.Top)
        .number("Form", "Width", editor.Width)
        .number("Form", "Height", editor.Height)
        .number("Form", "ProgressLeft", Config.ProgressLeft)
        .number("Form", "ProgressTop", Config.ProgressTop);
    // Writes keys Column0 to Column8, one per entry of the nine-element array, which
    // Reg_ReadColumnWidth reads back by the same names.
    for (std::size_t i = 0; i < editor.ColumnWidths.size(); ++i) {
        w.number("Form", "Column" + std::to_string(i), editor.ColumnWidths[i]);
    }
    // A failure in the main keys stops the save before the recent files, which are left as they
    // were.
    if (!w.ok()) {
        return false;
    }
    // The recent files fail on their own; keys above the last one written stay as they were.
    for (std::size_t i = 0; i < editor.RecentFiles.size() && i < 9; ++i) {
        // Writes keys "0" to "8"; entries past the ninth are not stored, matching the nine that
        // Reg_ReadRecentFiles reads.
        w.text("Recent Files", std::to_string(i), editor.RecentFiles[i]);
    }
    return w.ok();
}

} // namespace

bool Reg_SaveConfig(const EditorPlace& editor) {
    if (!settings) {
        return false;
    }
    try {
        // The folder is made before any write is held, so a failure here leaves the file and the
        // held state untouched.
        MakeDirTree(platform::folderPart(settings->path()));
    } catch (const MakeDirError&) {
        return false;
    }
    // One replacement of the file for the whole save, not one per key.
    settings->holdWrites();
    const bool written = writeConfigKeys(*settings, editor);
    // commitWrites runs first and in every case, so the keys set before a failed one still reach
    // the disk; the save reports false all the same.
    return settings->commitWrites() && written;
}

void Reg_Close() {
    // Keys held without a commit are lost, and later calls see a null file and return their
    // defaults.
    settings.reset();
}

int Reg_ReadColumnWidth(int column, int current) {
    if (!settings) {
        return current;
    }
    // This uses the same key names the save writes; for example, column 3 reads "Column3".
    return readInt("Form", ("Column" + std::to_string(column)).c_str(), current);
}

std::vector<std::string> Reg_ReadRecentFiles() {
    std::vector<std::string> files;
    if (!settings) {
        return files;
    }
    for (int i = 0; i < 9; ++i) {
        auto value = settings->readString("Recent Files", std::to_string(i));
        // A missing key and an empty value are both skipped, so gaps close up: values only in "0"
        // and "2" come back at positions 0 and 1.
        if (value && !value->empty()) {
            files.push_back(std::move(*value));
        }
    }
    return files;
}

std::string Reg_GetSpecialFolder(int folderId) {
    switch (folderId) {
    case 16:
        return RemoveBackslash(platform::desktopFolder());
    case 7:
        return RemoveBackslash(platform::autostartFolder());
    default:
        return {};
    }
}

IniFile* SettingsFile() {
    // The pointer is borrowed: it dangles after Reg_Close, or after a second Reg_init replaces the
    // file.
    return settings.get();
}
