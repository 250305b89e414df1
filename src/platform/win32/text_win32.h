#pragma once
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The boundary between the program's UTF-8 text and the system's UTF-16 (wide) calls: every
// conversion of the Windows layer goes through here.
namespace platform::detail {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// The arguments of a wide command line, in UTF-8, without the program's own name (the first).
std::vector<std::string> argumentsOfCommandLine(const wchar_t* commandLine);

// The errno value that stands for a system error code (GetLastError), for the callers that
// still report errno values.
int errnoOf(unsigned long systemError);
int errnoOfLastError();

// GetLastError as the layer reports a failure.
std::error_code lastSystemError();

} // namespace platform::detail
