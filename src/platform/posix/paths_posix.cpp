/*
 * Path rules for POSIX systems: one separator, '/', a root of one slash, byte-exact comparisons,
 * and a fixed list of system trees.
 */
#include "platform/paths.h"

#include "platform/files.h"

namespace platform {

char separator() {
    return '/';
}

bool isSeparator(char c) {
    return c == '/';
}

bool isFolderSeparator(char c) {
    return c == '/';
}

std::size_t rootLength(std::string_view path) {
    return path.starts_with('/') ? 1 : 0;
}

bool isRootFolder(std::string_view path) {
    // An empty path stands for the current folder; the resolved form, not the text, is compared.
    return resolvedPath(path.empty() ? std::string(".") : std::string(path)) == "/";
}

bool isInsideFolder(std::string_view path, std::string_view folder) {
    // Example: "/ab" is not inside "/a", since the character after the prefix must be '/'; every
    // path is inside "/".
    return path == folder || folder == "/" ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// File names are bytes here: letter case counts.
bool sameNameCharacter(std::string_view a, std::string_view b) {
    return a == b;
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
