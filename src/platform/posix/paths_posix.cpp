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

bool samePathText(std::string_view a, std::string_view b) {
    return a == b;
}

} // namespace platform
