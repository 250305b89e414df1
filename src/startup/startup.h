#pragma once

class WindowSystem;

// The whole program: folders, settings, command line, then a run or the editor. `windows` is
// null when there is no display. Returns the exit code, always 0.
int RunTasklane(int argc, char** argv, WindowSystem* windows);
