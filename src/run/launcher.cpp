#include "run/launcher.h"

// Programs cannot be started yet.
int LaunchProgram(const std::string&, const std::string&, const std::string&, const std::string&,
                  bool, bool, bool) {
    return -1;
}
