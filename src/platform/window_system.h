// Windows and messages of the platform layer over SDL2: display enumeration,
// the saver's windows (top-most borderless per display, the test window, a
// child of a foreign X11 window), SDL events delivered as the window messages
// of window_messages.h, timers, the millisecond clock, window painting for
// windows without a device, and stop requests from SIGTERM and SIGINT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_messages.h"

// Starts SDL's video and timer parts; false when there is no usable video.
bool VideoInit();
void VideoShutdown();
// Milliseconds since the video start, wrapping at 32 bits.
uint32_t TimeGetTime();

// SIGTERM and SIGINT (a screensaver host ending the saver, kill, Ctrl+C) ask
// the loop to stop: the next PeekAppMessage delivers kMsgClose to the main
// window, or kMsgQuit when there is none, so the run ends through its normal
// shutdown; waits for events return at once. A second signal ends the process
// there and then. Install before VideoInit, which otherwise lets SDL take them;
// installing again forgets an earlier request.
void InstallStopSignalHandlers();
// The signal that asked to stop, 0 while none has.
int StopSignalReceived();

// Asks the X server whether a window exists, with the server's error trapped
// (never printed). Ids beyond 32 bits name no window: the wire would cut them.
enum class X11WindowCheck { kExists, kNoSuchWindow, kNoDisplay };
X11WindowCheck CheckX11Window(uint64_t id);
// The root window of the default screen, 0 without an X display.
uint64_t X11RootWindow();

// The display's power as its DPMS extension reports it; kOn also where the
// display has no DPMS (nothing then ever turns it off behind our back).
enum class DisplayPower { kOn, kStandby, kSuspend, kOff };
DisplayPower QueryDisplayPower();

struct DisplayInfo {
  std::string adapterName;  // the display's name
  std::string monitorName;
  int left = 0, top = 0, right = 0, bottom = 0;  // on the virtual desktop
  bool primary = false;
};
struct DisplayModeInfo {
  uint32_t width = 0, height = 0, bitsPerPixel = 0;
};
void EnumerateDisplays(std::vector<DisplayInfo>& out);
// The display's own mode list (may hold unusable 0 x 0 entries on virtual displays).
void GetDisplayModes(int display, std::vector<DisplayModeInfo>& out);
bool GetDesktopMode(int display, DisplayModeInfo& out);
int DisplayCount();

using WindowProcFn = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

enum class WindowStyle {
  kPopupTopmost,  // borderless, above all others, covering the given rectangle
  kTestWindow,    // a normal framed window with a close button
  kChild,         // a child covering the client area of a foreign X11 window
  kHostWindow,    // a screensaver host's own X11 window, drawn into as it is (or
                  // through a child of ours when its visual is not the screen's
                  // default); no input is taken, its size is followed
};

struct WindowDesc {
  WindowStyle style = WindowStyle::kTestWindow;
  const char* title = "";
  int x = 0, y = 0, width = 0, height = 0;  // the client area
  WindowHandle owner = kNoWindow;           // destroyed along with its owner
  uint64_t parentNative = 0;                // kChild, kHostWindow: the X11 window id
  bool forDevice = false;                   // a render device will draw into it
  bool resizable = false;                   // kTestWindow: the user may resize it (the editor)
};

// Creates and shows a window; proc receives kMsgCreate before this returns.
// Returns kNoWindow on failure.
WindowHandle CreateAppWindow(const WindowDesc& desc, WindowProcFn proc);
// Sends kMsgDestroy to the window and to every window it owns, then removes them.
void DestroyAppWindow(WindowHandle window);
bool IsAppWindow(WindowHandle window);
bool GetClientSize(WindowHandle window, int& width, int& height);
uint64_t NativeWindowId(WindowHandle window);

// Takes the next message if one is pending (stop requests, events, posted
// messages, a child window destroyed along with its foreign parent,
// activation changes, due timers); never waits.
bool PeekAppMessage(WindowMsg& out);
// Waits up to timeoutMs for an event (for loops that have nothing else to do);
// returns at once when a message is pending or a stop was asked for.
void WaitForAppEvent(int timeoutMs);
intptr_t DispatchAppMessage(const WindowMsg& msg);
void PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuit();
// What a window does with messages its procedure passes on: a close command
// closes, a set-cursor request shows the arrow, paint fills the window with
// its black background (windows without a device).
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void SetAppTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
void KillAppTimer(WindowHandle window, uintptr_t id);
void SetCursorVisible(bool visible);

// Stretches 0xAARRGGBB pixels (top row first) over a rectangle of a window
// without a device.
void PaintWindowPixels(WindowHandle window, const uint32_t* pixels, int width, int height, int x,
                       int y, int w, int h);

// The whole primary screen as 0xAARRGGBB pixels (X11 root window).
bool CaptureRootWindow(std::vector<uint32_t>& pixels, int& width, int& height);

// X11 helpers for tests: a plain top-level window of another "program", and
// reading back what is shown inside a window. Need an X display.
// depth 32: of a 32-bit TrueColor visual, as screensaver hosts make for GL hacks.
uint64_t CreateForeignX11Window(int width, int height, int x = 0, int y = 0, int depth = 0);
void DestroyForeignX11Window(uint64_t id);
bool CaptureX11Window(uint64_t id, std::vector<uint32_t>& pixels, int& width, int& height);
// A top-level window whose title is name, or 0.
uint64_t FindX11WindowByName(const char* name);
// Input as the X server would deliver it to a window (keysym names as X
// spells them: "space", "a", "Escape").
bool SendX11Key(uint64_t window, const char* keysymName);
bool SendX11Button(uint64_t window, unsigned button, int x, int y);
bool SendX11Motion(uint64_t window, int x, int y);
void ResizeForeignX11Window(uint64_t id, int width, int height);
// How many child windows a window has; -1 when it does not exist.
int X11ChildCount(uint64_t id);
// Sets the display's DPMS level as a power manager would (tests); false without DPMS.
bool ForceDisplayPower(DisplayPower level);
