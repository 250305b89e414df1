#include "platform/systemerror.h"

#include "platform/posix/systemerror_posix.h"

#include <cstring>

namespace platform {

std::string errorText(const std::error_code& error) {
    // Both categories hold errno values here; the C library words them in the user's language.
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return std::strerror(error.value());
    }
    return error.message();
}

std::error_code lastError() {
    return detail::lastErrno();
}

} // namespace platform
