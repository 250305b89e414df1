#pragma once
#include <string>
#include <system_error>

// A call on the system that fails reports the system's own code in std::system_category(), or a
// std::errc value for what the platform layer refuses by itself. Callers tell the kind of
// failure apart by comparing with std::errc (file_exists, no_such_file_or_directory,
// is_a_directory, permission_denied, file_too_large, ...), never by the number itself.
namespace platform {

// The system's own words for the error, as a message shows them to the user.
std::string errorText(const std::error_code& error);

// Why the last call on the system in this thread failed, for the calls that only say whether
// they worked.
std::error_code lastError();

} // namespace platform
