// Times a full settings save (every key, nine recent files, nine column widths) into a settings
// file beside a temporary program folder: the save the editor makes at every close. Each save is
// followed by the bare work of any safe save of the same bytes (a temporary file made, written,
// flushed to the disk and renamed over the old one), timed the same way, so that both take turns
// under the same load. Prints the two medians in seconds: the save, then the bare replacement.
#include "common/data.h"
#include "settings/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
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
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const std::string saved = ProgramDir + "Tasklane.ini";
    const std::string bare = ProgramDir + "bare.ini";
    std::string bytes;
    std::vector<double> times, bareTimes;
    for (int i = 0; i < saves; ++i) {
        const auto start = Clock::now();
        if (!Reg_SaveConfig(editor)) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        times.push_back(seconds(start));
        if (bytes.empty()) {
            std::ifstream in(saved, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (bytes.empty()) {
                std::fprintf(stderr, "no settings file at %s\n", saved.c_str());
                return 1;
            }
        }
        const auto bareStart = Clock::now();
        std::string temporary = ProgramDir + ".bare.ini.XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), bare.c_str()) != 0) {
            std::fprintf(stderr, "the bare save failed\n");
            return 1;
        }
        bareTimes.push_back(seconds(bareStart));
    }
    Reg_Close();
    std::filesystem::remove_all(folder);
    std::sort(times.begin(), times.end());
    std::sort(bareTimes.begin(), bareTimes.end());
    std::printf("%.6f %.6f\n", times[times.size() / 2], bareTimes[bareTimes.size() / 2]);
    return 0;
}
