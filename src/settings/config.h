#pragma once
#include <cstdint>
#include <string>

// The settings record. Stored fields are read from and written to "Tasklane.ini"; the editor
// flags (Modified, ItemCopied, Filling) live only in memory.
struct TConfig {
    std::string Version;
    std::int32_t VersionNumber = 400;
    bool Modified = false;
    bool FirstRun = true;
    bool ItemCopied = false;
    bool Filling = false;
    bool DonationDoNotBother = false;
    std::int32_t DonationShownCount = 0;
    std::int32_t InstallDate = 0;
    std::int32_t Count = 0;
    bool ShowSplash = true;
    bool ShowProgress = true;
    bool ShowMess = true;
    bool KeepHistory = true; // a record of every run in the state folder
    bool Small = true;
    std::int32_t Left = 10;
    std::int32_t Top = 10;
    std::int32_t Width = 640;
    std::int32_t Height = 450;
    std::int32_t ProgressLeft = -1;
    std::int32_t ProgressTop = -1;
};

extern TConfig Config;
