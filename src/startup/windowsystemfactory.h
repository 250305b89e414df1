#pragma once
#include <memory>

class WindowSystem;

// The windows for this start: null when no display can be reached (or the program was built
// without them). Selected at build time: the Qt library or no windows at all.
std::unique_ptr<WindowSystem> CreateWindowSystem(int& argc, char** argv);
