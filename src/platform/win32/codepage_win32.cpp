#include "platform/codepage.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

namespace {

// The system's ANSI code page, not the process's: the program's manifest makes the process's
// one UTF-8. 0 when the system itself uses UTF-8 there. Asked by locale identifier: Wine 8
// refuses the system locale's name (LOCALE_NAME_SYSTEM_DEFAULT) here, Windows takes both.
UINT systemAnsiCodePage() {
    static const UINT codePage = [] {
        DWORD number = 0;
        const int got = ::GetLocaleInfoW(
            LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
            reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(wchar_t));
        return got == 0 || number == CP_UTF8 || number == CP_ACP ? UINT{0} : UINT{number};
    }();
    return codePage;
}

} // namespace

bool hasAnsiCodePage() {
    return systemAnsiCodePage() != 0;
}

std::optional<std::string> fromAnsiCodePage(std::string_view bytes) {
    const UINT codePage = systemAnsiCodePage();
    if (codePage == 0) {
        return std::nullopt;
    }
    if (bytes.empty()) {
        return std::string();
    }
    const auto size = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), n);
    return detail::narrow(wide);
}

std::optional<std::string> toAnsiCodePage(std::string_view utf8) {
    const UINT codePage = systemAnsiCodePage();
    if (codePage == 0) {
        return std::nullopt;
    }
    const std::wstring wide = detail::widen(utf8);
    if (wide.empty()) {
        return std::string();
    }
    const auto size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                        0, nullptr, &lost);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n,
                          nullptr, &lost);
    // A character the code page lacks would come back as "?": not the text any more.
    if (lost || n == 0 || fromAnsiCodePage(bytes) != std::optional<std::string>(utf8)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
