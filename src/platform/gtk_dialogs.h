// Dialogs on GTK 3: draws a DialogTemplate (platform/dialog_controls.h) as a
// modal window, reports the user's actions to its handler in the classic
// notification terms (trackbar scroll codes, commands, list choices), and
// opens web addresses with the desktop's handler. Only this file includes GTK.
#pragma once

#include <string>

#include "platform/dialog_controls.h"

// Connects to the display once; false when there is none (no dialog can show).
bool GtkDialogsAvailable();

// Shows the dialog until its handler ends it; the handler's result. Enter
// presses the default button and Escape or closing the window the cancel
// button, as in any dialog. layoutFile (for tests that drive the dialog as a
// person would): once shown, each control's "id x y width height" in window
// coordinates is written there, one line each.
int RunGtkDialog(const DialogTemplate& dialog, DialogHandler& handler, const std::string& layoutFile = {});

// Starts "xdg-open ADDRESS" with an argument vector (no shell reads the
// address) and without waiting for it; false when it could not be started.
bool OpenAddressWithDesktop(const std::string& address);
