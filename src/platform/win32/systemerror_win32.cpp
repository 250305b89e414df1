#include "platform/systemerror.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

// The system's message for a system error code, in UTF-8 and without the line end and the full
// stop it ends with, so it reads like the rest of a message.
static std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) {
        return "error " + std::to_string(code);
    }
    std::wstring message(text, n);
    ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.pop_back();
    }
    if (!message.empty() && message.back() == L'.') {
        message.pop_back();
    }
    return detail::narrow(message);
}

std::string errorText(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        return systemMessage(static_cast<DWORD>(error.value()));
    }
    return error.message();
}

std::error_code lastError() {
    return detail::lastSystemError();
}

} // namespace platform
