/*
 * Loads a library on Windows and returns one named function's address as a plain pointer, or null
 * with a message written into the caller's error text.
 */
#include "platform/module.h"

#include "platform/win32/text_win32.h"

#include <cstring>
#include <windows.h>

namespace platform {

// "codec" becomes "codec.dll".
std::string moduleFileName(const std::string& name) {
    return name + ".dll";
}

void* loadModuleFunction(const std::string& path, const char* name, std::string& error) {
    // The module stays loaded until the program ends.
    const HMODULE module = ::LoadLibraryW(detail::widen(path).c_str());
    if (module == nullptr) {
        error = "cannot load " + path + ": " + std::strerror(detail::errnoOfLastError());
        return nullptr;
    }
    const FARPROC function = ::GetProcAddress(module, name);
    if (function == nullptr) {
        error = std::string("no ") + name + " in " + path;
        return nullptr;
    }
    // A function pointer and a data pointer cannot be cast directly, so the bytes are copied; the
    // static_assert stops the build where their sizes differ.
    void* address = nullptr;
    static_assert(sizeof address == sizeof function);
    std::memcpy(&address, &function, sizeof address);
    return address;
}

} // namespace platform
