#pragma once
#include <QIcon>

// The glyphs of the main window's toolbar, in its order: new, open, save, add, cut, copy,
// paste, execute. Each comes from the desktop's icon theme when it has one, else from the
// program's own drawings, so the toolbar looks complete on a bare machine.
enum class ToolbarGlyph { New, Open, Save, Add, Cut, Copy, Paste, Execute };

QIcon toolbarGlyph(ToolbarGlyph glyph);
