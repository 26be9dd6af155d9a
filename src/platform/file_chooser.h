// The platform's open-file dialog (GTK 3): a modal chooser that blocks until
// the user picks an existing file or cancels.
#pragma once

#include <string>

// title: the dialog's title; startFolder: where it opens; filter: a name
// pattern ("*.tga") or empty for every file. True with the chosen file's
// absolute path; false when cancelled or when no display is available.
bool OpenFileDialog(const char* title, const char* startFolder, const char* filter, std::string& chosenPath);
