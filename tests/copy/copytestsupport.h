#pragma once
#include "support/tempdir.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

// Bytes that differ from block to block, so a misplaced block shows.
inline std::string patternBytes(std::size_t size, unsigned seed = 1) {
    std::string data(size, '\0');
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

// Names in a folder, "." and ".." left out, in the order the system lists them.
inline std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// Every file and folder below `root` as relative paths ("sub/" for a folder), sorted.
inline std::vector<std::string> treeOf(const std::string& root, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const auto& name : listFolder(root)) {
        struct stat st {};
        const std::string path = root + "/" + name;
        ::lstat(path.c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            out.push_back(prefix + name + "/");
            for (auto& inner : treeOf(path, prefix + name + "/")) {
                out.push_back(std::move(inner));
            }
        } else {
            out.push_back(prefix + name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Names left behind by an unfinished copy (hidden temporary files).
inline std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& name : listFolder(folder)) {
        if (name.rfind(".tln", 0) == 0) {
            out.push_back(name);
        }
    }
    return out;
}

// Sets the umask for the life of the object.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t previous_;
};

inline mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

inline void makeFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0777);
}
