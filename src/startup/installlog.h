#pragma once
#include <string>
#include <vector>

// The five texts a first start appends to the uninstaller's log beside the program (17 lines:
// some texts hold several lines). `programDir` ends with a separator.
std::vector<std::string> InstallLogTexts(const std::string& programDir);
// Appends them to ProgramDir + "Uninstall/Install.log" when that log exists; nothing is created
// and errors are ignored.
void ExtendInstallLog();
