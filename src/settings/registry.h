#pragma once
#include <array>
#include <string>
#include <vector>

class IniFile;

// The folder of installed programs, with a trailing separator ("/opt/").
extern std::string ProgramFilesDir;
extern bool Is64BitSystem;

inline constexpr const char* SettingsFileName = "Tasklane.ini";
inline constexpr const char* HomePageAddress = "https://tasklane.example.org/";

// Opens the settings file: ProgramDir + "Tasklane.ini" for a copy unpacked in a folder of the
// user's own, else (an installation, a system folder, a folder of someone else or one that cannot
// be written) $XDG_CONFIG_HOME/Tasklane/Tasklane.ini. Opening touches nothing on disk.
void Reg_init();
// Fills every stored field of Config, with defaults for missing or unreadable values.
void Reg_LoadConfig();

// What the main window contributes to a save.
struct EditorPlace {
    int Left = 10, Top = 10, Width = 640, Height = 450;
    std::array<int, 9> ColumnWidths{60, 165, 100, 100, 46, 32, 32, 39, 34};
    std::vector<std::string> RecentFiles;
};
// Writes every key in its order. The first key that cannot be written ends the save silently;
// false then.
bool Reg_SaveConfig(const EditorPlace& editor);
void Reg_Close();

// Stored column width, or `current` when the key is missing or not a number.
int Reg_ReadColumnWidth(int column, int current);
// Stored recent files "0" to "8", in order, empty values skipped.
std::vector<std::string> Reg_ReadRecentFiles();

// 16 = the desktop folder, 7 = the log-in startup folder; empty for other ids.
std::string Reg_GetSpecialFolder(int folderId);

// The open settings file (null before Reg_init and after Reg_Close).
IniFile* SettingsFile();
