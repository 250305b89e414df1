#pragma once
#include <string>

namespace platform {

// Loads a shared module and finds one function in it. The module's undefined names are taken
// from the program itself. Null when that fails; `error` then says why.
void* loadModuleFunction(const std::string& path, const char* name, std::string& error);

} // namespace platform
