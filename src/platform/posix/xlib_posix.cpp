#include "platform/posix/xlib_posix.h"

#include <dlfcn.h>

#include <optional>

namespace platform::x11 {

namespace {

// The library stays loaded until the program ends: displays opened through it may outlive any
// one caller.
std::optional<Xlib> load() {
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    Xlib functions;
    bool complete = true;
#define TASKLANE_XLIB_LOOKUP(name)                                                                 \
    functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                 \
    complete = complete && functions.name != nullptr;
    TASKLANE_XLIB_FUNCTIONS(TASKLANE_XLIB_LOOKUP)
#undef TASKLANE_XLIB_LOOKUP
    return complete ? std::optional(functions) : std::nullopt;
}

} // namespace

const Xlib* xlib() {
    static const std::optional<Xlib> loaded = load();
    return loaded ? &*loaded : nullptr;
}

} // namespace platform::x11
