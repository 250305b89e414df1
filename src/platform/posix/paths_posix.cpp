#include "platform/paths.h"

namespace platform {

char separator() {
    return '/';
}

bool isSeparator(char c) {
    return c == '/';
}

static std::string_view::size_type lastSeparator(std::string_view path) {
    return path.find_last_of('/');
}

std::string folderPart(std::string_view path) {
    const auto pos = lastSeparator(path);
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string filePart(std::string_view path) {
    const auto pos = lastSeparator(path);
    return pos == std::string_view::npos ? std::string(path) : std::string(path.substr(pos + 1));
}

bool isSystemFolder(std::string_view path) {
    static constexpr std::string_view SystemTrees[] = {"/usr/", "/opt/",   "/bin/",    "/sbin/",
                                                       "/lib/", "/lib32/", "/lib64/",  "/libx32/",
                                                       "/etc/", "/snap/",  "/var/lib/"};
    for (std::string_view tree : SystemTrees) {
        // "/usr" itself as well as everything below it.
        if (path.starts_with(tree) || path == tree.substr(0, tree.size() - 1)) {
            return true;
        }
    }
    return false;
}

bool samePathText(std::string_view a, std::string_view b) {
    return a == b;
}

} // namespace platform
