#pragma once
#include <string>
#include <string_view>
#include <vector>

// Splits a parameter text into program arguments the way a POSIX shell splits words, with no
// expansion of any kind: blanks separate words, '...' keeps everything literally, "..." groups
// and lets a backslash escape only $ ` " \ and a line break, and outside quotes a backslash
// makes the next character literal. $, `, ~, *, ;, |, & and the like are plain characters.
// An unclosed quote runs to the end of the text.
std::vector<std::string> SplitArguments(std::string_view text);
