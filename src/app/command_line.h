// The screensaver command line: /c, /p ID, /s, /t, /a ID (either '/' or '-',
// any letter case), turned into a run mode and a parent window handle.
#pragma once

#include <cstdint>
#include <string>

#include "app/saver_mode.h"

// text is the whole command line, program name first.
SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow);

// Rebuilds the command line text from argv: the program name quoted when it
// holds a blank, the arguments joined by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);
