#pragma once
#include "support/childprocess.h"

#include <string>
#include <vector>

// Runs the program with its standard output and error on a pseudo-terminal (no line-end
// translation), as in a terminal window; what it wrote there.
std::string runOnTerminal(const std::vector<std::string>& argv, const Environment& env);
