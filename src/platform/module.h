#pragma once
#include <string>

// Marks a function a module offers to the program that loads it.
#ifdef _WIN32
#define TASKLANE_MODULE_ENTRY extern "C" __declspec(dllexport)
#else
#define TASKLANE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#endif

namespace platform {

// The file name this system gives the module called `name` ("lib<name>.so" here).
std::string moduleFileName(const std::string& name);

// Loads a shared module and finds one function in it. The module's undefined names are taken
// from the program itself. Null when that fails; `error` then says why.
void* loadModuleFunction(const std::string& path, const char* name, std::string& error);

} // namespace platform
