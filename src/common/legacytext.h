#pragma once
#include <string>
#include <string_view>

// Scripts and the settings file are UTF-8; one written before UTF-8 holds the system's ANSI code
// page (Windows-1252 on a Western Windows system). Each line is judged by itself: a line that is
// valid UTF-8 is UTF-8 (plain ASCII is the same in both); any other line is in the ANSI code
// page. On Linux, which has no such code page, such a line keeps its bytes as they are.

// True when every byte of the text belongs to a valid UTF-8 character.
bool isValidUtf8(std::string_view text);
// The program's text of a line read from a file: UTF-8 as it is, a line of the ANSI code page
// converted to UTF-8 where the system has one. `fromAnsi` is set when it was converted.
std::string textOfFileLine(std::string_view line, bool& fromAnsi);
// The line a file that came in the ANSI code page gets back: in that code page when it holds
// every character and the result is read back as the same text; else in UTF-8, which the reader
// takes as such, so nothing is lost. A line read from such a file and not changed comes out as
// the bytes it was read from.
std::string ansiFileLine(std::string_view text);
