#include "run/processkill.h"

// Processes cannot be looked up yet.
bool KillProcess(const std::string&) { return false; }
bool EndProcess(const std::string&) { return false; }
