#pragma once
#include <string>
#include <vector>

namespace platform {

// The program's command-line arguments in UTF-8, its own name not included, split as the
// system splits them (blanks separate, double quotes group and are removed).
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace platform
