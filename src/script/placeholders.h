#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

// Date and time tokens, then the command-line argument tokens (%1% = the third argument).
std::string ExpandPlaceholders(const std::string& text);
// The same with a given time and argument list.
std::string expandPlaceholdersAt(const std::string& text, const platform::LocalTime& now,
                                 const std::vector<std::string>& arguments);

// The Program Files tokens, then %NAME% environment variables, then trimming of blanks and
// control characters at both ends.
std::string ExpandEnvironment(const std::string& text);
// %NAME% replaced by the variable NAME where it exists (exact name); unknown names stay.
std::string expandEnvironmentVariables(std::string_view text);
