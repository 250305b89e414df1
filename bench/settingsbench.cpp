// Times a full settings save (every key, nine recent files, nine column widths) into a settings
// file beside a temporary program folder: the save the editor makes at every close.
#include "common/data.h"
#include "settings/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::atoi(argv[1]) : 51;
    char folder[] = "/tmp/tasklane-settings-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ProgramDir = std::string(folder) + "/";
    Reg_init();
    Reg_LoadConfig();
    EditorPlace editor;
    for (int i = 0; i < 9; ++i) {
        editor.RecentFiles.push_back("/home/user/scripts/nightly backup " + std::to_string(i) +
                                     ".tln");
    }
    std::vector<double> times;
    for (int i = 0; i < saves; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!Reg_SaveConfig(editor)) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Reg_Close();
    std::filesystem::remove_all(folder);
    std::sort(times.begin(), times.end());
    std::printf("%.6f\n", times[times.size() / 2]);
    return 0;
}
