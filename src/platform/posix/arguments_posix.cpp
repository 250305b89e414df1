#include "platform/arguments.h"

namespace platform {

// The bytes as the program was given them.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace platform
