// The platform's open-file and save-file dialogs (GTK 3): modal choosers that
// block until the user picks a file or cancels.
#pragma once

#include <string>

// title: the dialog's title; startFolder: where it opens; filter: a name
// pattern ("*.tga") or empty for every file. True with the chosen file's
// absolute path; false when cancelled or when no display is available.
bool OpenFileDialog(const char* title, const char* startFolder, const char* filter, std::string& chosenPath);

// The save dialog: the file need not exist (an existing one is confirmed
// before it is chosen); defaultExtension (no dot, may be empty) is added to
// a name typed without an extension. False when cancelled or without a display.
bool SaveFileDialog(const char* title, const char* startFolder, const char* filter, const char* defaultExtension,
                    std::string& chosenPath);

// path with "." + extension added when its file name (after the last
// separator) has no extension; unchanged when extension is empty. A leading
// dot in extension is allowed (".mtl" and "mtl" are the same).
std::string WithDefaultExtension(const std::string& path, const char* extension);
