// The screensaver command line: /c, /p ID, /s, /t, /a ID (either '/' or '-',
// any letter case), turned into a run mode and a parent window handle.
#pragma once

#include <cstdint>
#include <string>

#include "app/saver_mode.h"

// text is the whole command line, program name first.
SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow);

// What stands where the switch's window id belongs (after blanks or a colon:
// "/p 4711", "/p:4711", "/P4711"). The parser reads whatever digits it finds
// and takes 0 when there are none; a preview checks the text first, so that a
// missing or mistyped id is reported instead of drawing into no window.
enum class WindowIdText { kNumber, kMissing, kNotANumber };
WindowIdText InspectWindowIdText(const char* text, std::string& token);

// Rebuilds the command line text from argv: the program name quoted when it
// holds a blank, the arguments joined by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);
