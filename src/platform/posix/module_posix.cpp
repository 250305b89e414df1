#include "platform/module.h"

#include <dlfcn.h>

namespace platform {

std::string moduleFileName(const std::string& name) {
    return "lib" + name + ".so";
}

void* loadModuleFunction(const std::string& path, const char* name, std::string& error) {
    // The module stays loaded until the program ends. Its calls, and those of the libraries it
    // brings in (fonts, X, OpenGL...), are bound as they are first made, as for a program linked
    // with them: binding all of them up front cost the editor's start over a million
    // instructions for functions it never calls. Library versions are still checked here.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "cannot load " + path;
        return nullptr;
    }
    void* function = ::dlsym(module, name);
    if (function == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : std::string("no ") + name + " in " + path;
    }
    return function;
}

} // namespace platform
