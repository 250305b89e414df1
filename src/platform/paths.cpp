// The parts of path handling that follow from the system's separators alone.
#include "platform/paths.h"

namespace platform {

static std::string_view::size_type lastSeparator(std::string_view path) {
    for (auto pos = path.size(); pos > 0; --pos) {
        if (isSeparator(path[pos - 1])) {
            return pos - 1;
        }
    }
    return std::string_view::npos;
}

std::string folderPart(std::string_view path) {
    const auto pos = lastSeparator(path);
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string filePart(std::string_view path) {
    const auto pos = lastSeparator(path);
    return pos == std::string_view::npos ? std::string(path) : std::string(path.substr(pos + 1));
}

} // namespace platform
