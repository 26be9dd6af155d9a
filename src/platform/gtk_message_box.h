// A message box on GTK 3, for the editor's reports that follow a GTK dialog
// (the export's outcome after its file chooser): GTK draws its text with the
// desktop's own fonts, where SDL's X11 box needs core X fonts that many
// displays lack and then shows nothing.
#pragma once

#include "platform/message_box.h"

// Blocks until the user closes the box (Enter, Escape or its button). Also
// writes "title: text" to stderr, as ShowMessageBox does. False, with nothing
// shown or written, when GTK finds no display or the run is headless (SDL's
// offscreen or dummy driver). Callers decide themselves whether a box is
// wanted at all (KETRA3D_NO_MESSAGE_BOX is theirs to read).
bool ShowGtkMessageBox(const char* text, const char* title, MessageBoxKind kind);
