#include "platform/codepage.h"

namespace platform {

// File names and text are bytes here; what is not UTF-8 stays as it is.
bool hasAnsiCodePage() {
    return false;
}

std::optional<std::string> fromAnsiCodePage(std::string_view) {
    return std::nullopt;
}

std::optional<std::string> toAnsiCodePage(std::string_view) {
    return std::nullopt;
}

} // namespace platform
