// Runs the window suites on Qt's offscreen platform: real widgets, no display needed.
#include "gui/guitestenv.h"

int main(int argc, char** argv) {
    return RunWindowSuites(argc, argv, "offscreen");
}
