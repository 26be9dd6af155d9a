// The screensaver command line: /c, /p ID, /s, /t, /a ID (either '/' or '-',
// any letter case), turned into a run mode and a parent window handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/saver_mode.h"

// text is the whole command line, program name first.
SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow);

// What stands where the switch's window id belongs (after blanks or a colon:
// "/p 4711", "/p:4711", "/P4711"). The parser reads whatever digits it finds
// and takes 0 when there are none; a preview checks the text first, so that a
// missing or mistyped id is reported instead of drawing into no window.
enum class WindowIdText { kNumber, kMissing, kNotANumber };
WindowIdText InspectWindowIdText(const char* text, std::string& token);

// The screensaver host of the X11 desktop (xscreensaver) starts its hacks with
// "-window-id ID" (draw into that window) or "-root" (draw into the window
// named by XSCREENSAVER_WINDOW, else the root window), or with neither when
// XSCREENSAVER_WINDOW is set; the options of its settings panel follow.
// Ids are decimal or 0x hexadecimal, as X programs write them.
struct HostedRequest {
  enum class Target { kWindow, kRoot };
  Target target = Target::kRoot;
  uint64_t window = 0;  // kWindow: the id given; kRoot: XSCREENSAVER_WINDOW's id, 0 = the root window
  // Options from the host's settings panel; -1 where the command line says nothing.
  int showFps = -1, showTime = -1, clockType = -1, frameCap = -1, volume = -1, gamma = -1;
  std::string error;                 // why the command line cannot be used (then exit 1)
  std::vector<std::string> ignored;  // tokens that are no option of ours
};
// True when text (program name first) asks for the host's contract rather
// than a screensaver switch; saverWindowEnv is XSCREENSAVER_WINDOW (may be null).
bool ParseHostedCommandLine(const char* text, const char* saverWindowEnv, HostedRequest& out);
// A window id as X programs write it: decimal, or hexadecimal after 0x; false
// for anything else, 0, or an id beyond the 32 bits X carries.
bool ParseX11WindowId(const std::string& text, uint64_t& id);

// Rebuilds the command line text from argv: the program name quoted when it
// holds a blank, the arguments joined by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);
