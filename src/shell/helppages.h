#pragma once
#include <string>

// The help pages shipped with the program: a contents page and one page per topic, each named
// after its topic with ".htm".

// The folder of the help pages, with a trailing separator: "help/" beside the program when it
// exists, else the installed share folder (the program lives in <prefix>/<libdir>/tasklane/, the
// pages in <prefix>/share/tasklane/help/), named without links or ".."; empty when neither
// exists. Built on ProgramDir.
std::string HelpFolder();

// True when the program runs from an installation: the share folder of its prefix, where the
// installation puts the help pages, is there. Built on ProgramDir.
bool RunsFromInstallation();

// The page of a topic: the contents page "index.html" for an empty topic, else the topic with
// ".htm" appended unless it already ends in ".htm". The full path when that file exists, else
// empty (a topic that names a folder part is no page either).
std::string HelpPagePath(const std::string& topic);
