#include "platform/environment.h"

#include "platform/win32/text_win32.h"

// The system's headers need windows.h first.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

using detail::narrow;
using detail::widen;

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = widen(name);
    ::SetLastError(ERROR_SUCCESS);
    DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        // An empty value is set; a missing one says so.
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND || name.empty()) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring value(size, L'\0');
    size = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(size);
    return narrow(value);
}

std::string programFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder() {
    const std::string file = programFile();
    return file.empty() ? std::string(".\\") : file.substr(0, file.find_last_of("\\/") + 1);
}

// A folder the system knows by its identifier, without a trailing separator; empty when the
// system has none.
static std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
        folder = narrow(path);
    }
    ::CoTaskMemFree(path);
    return folder;
}

std::string userConfigFolder() {
    return knownFolder(FOLDERID_RoamingAppData);
}

std::string userDataFolder() {
    return knownFolder(FOLDERID_LocalAppData);
}

std::string desktopFolder() {
    return knownFolder(FOLDERID_Desktop);
}

std::string autostartFolder() {
    return knownFolder(FOLDERID_Startup);
}

// Empty where the system names none, so the placeholder then vanishes instead of giving "\".
std::string programFilesFolder() {
    const std::string folder = knownFolder(FOLDERID_ProgramFiles);
    return folder.empty() ? folder : folder + "\\";
}

bool is64BitMachine() {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

// A Windows session always has its desktop; whether the windows can be shown is the windows
// module's to say.
bool displayAvailable() {
    return true;
}

} // namespace platform
