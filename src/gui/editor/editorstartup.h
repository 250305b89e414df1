#pragma once
#include "common/utilities.h"

#include <memory>
#include <string>

class QPoint;
class QSize;
class Tf1;

// Brings up the editor: splash, shared objects, the main window with the stored settings and
// the script of an edit start, the donation reminder when it is due; runs until the main window
// has closed, then frees the shared objects. An empty path opens an empty batch. A notice that
// is not empty (a script of the command line that was not found) is shown over the main window.
void RunEditor(const std::string& scriptPath, const std::string& notice = {});

// The main window as the editor starts it, shown: the stored place, toolbar, column widths and
// recent files, the script of an edit start loaded, placed on the work area. The shared objects
// must exist.
std::unique_ptr<Tf1> OpenEditorWindow(const std::string& scriptPath, const TRect& workArea);

// Where the splash goes: centred over the main window, as a first start will centre it on the
// work area, else as the stored place puts it (each halving an integer division).
QPoint SplashPlace(const TRect& workArea, const QSize& splash);
