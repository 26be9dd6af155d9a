// Message boxes for fatal start-up errors and warnings: SDL's simple message
// box where a display is available, standard error otherwise.
#pragma once

enum class MessageBoxKind { kError, kWarning, kInformation };

// Blocks until the user closes the box. Always also writes the text to stderr,
// so headless runs keep a trace.
void ShowMessageBox(const char* text, const char* title, MessageBoxKind kind);
