#pragma once
#include <string>

// Terminates the first running process with this file name that may be signalled.
bool KillProcess(const std::string& Name);
// Asks the first running process with this file name to close.
bool EndProcess(const std::string& Name);
