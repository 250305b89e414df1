#include "platform/paths.h"

namespace platform {

char separator() {
    return '/';
}

bool isSeparator(char c) {
    return c == '/';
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
