#pragma once
#include <cerrno>
#include <system_error>

namespace platform::detail {

// An errno value as the layer reports it.
inline std::error_code errnoError(int value) {
    return {value, std::system_category()};
}

inline std::error_code lastErrno() {
    return errnoError(errno);
}

} // namespace platform::detail
