// Windows and messages over SDL2 and Xlib (see window_system.h).
//
// [SECTION] Stop signals and X errors
// [SECTION] Start-up and clock
// [SECTION] Displays
// [SECTION] Windows
// [SECTION] Messages: SDL events, posted messages, activation, timers
// [SECTION] Painting
// [SECTION] X11 helpers: desktop capture, and windows for tests
// [SECTION] Display power
#include "platform/window_system.h"

#include <SDL.h>         // windows, events, timers, displays
#include <SDL_syswm.h>   // the X11 display and window behind an SDL window
#include <X11/Xlib.h>    // child windows of foreign windows, test windows, capture
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>  // the display's power level

#include <signal.h>  // sigaction: SIGTERM and SIGINT as stop requests

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/sdl_window_internal.h"

namespace {

struct AppWindow {
  WindowHandle handle = kNoWindow;
  SDL_Window* sdl = nullptr;
  WindowProcFn proc = nullptr;
  WindowHandle owner = kNoWindow;
  WindowStyle style = WindowStyle::kTestWindow;
  bool forDevice = false;
  unsigned long childX11 = 0;  // our own X11 child window (kChild)
  unsigned long hostX11 = 0;   // the host's window we draw into (kHostWindow), until it is destroyed
};

struct Timer {
  WindowHandle window;
  uintptr_t id;
  uint32_t period;
  uint32_t due;
};

struct WindowSystem {
  bool started = false;
  std::vector<AppWindow> windows;
  std::deque<WindowMsg> queue;  // posted and already translated messages
  std::vector<Timer> timers;
  bool appActive = false;
  bool checkActivation = false;
  Display* x11 = nullptr;  // our own connection for child windows
};

WindowSystem& Ws() {
  static WindowSystem ws;
  return ws;
}

AppWindow* Find(WindowHandle handle) {
  for (AppWindow& w : Ws().windows)
    if (w.handle == handle) return &w;
  return nullptr;
}

WindowHandle MainWindow() {
  for (const AppWindow& w : Ws().windows)
    if (w.owner == kNoWindow) return w.handle;
  return kNoWindow;
}

}  // namespace

// [SECTION] Stop signals and X errors

namespace {

volatile sig_atomic_t gStopSignal = 0;
bool gStopDelivered = false;

void OnStopSignal(int signal) { gStopSignal = signal; }

// Turns a received stop signal into a message, once.
void PostStopRequest() {
  if (gStopSignal == 0 || gStopDelivered) return;
  gStopDelivered = true;
  WindowHandle main = MainWindow();
  if (main != kNoWindow)
    PostAppMessage(main, kMsgClose, 0, 0);
  else
    PostQuit();  // no window to close (none could be made): the loop still ends
}

bool gTrappingXErrors = false;
int gTrappedXError = 0;

// Installed for the whole process (every connection shares it): Xlib's own
// handler prints the raw request dump and exits, which a window vanishing
// under us (a preview whose host closed) must not cause. Errors outside a
// trap are dropped; the calls that matter are made inside one.
int RecordXError(Display*, XErrorEvent* error) {
  if (gTrappingXErrors && gTrappedXError == 0) gTrappedXError = error->error_code;
  return 0;
}

// Collects the errors of the requests made on one connection in its scope;
// Failed() waits for the server's answers first.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* d) : display_(d), previous_(XSetErrorHandler(RecordXError)) {
    XSync(display_, False);  // earlier requests' errors are not ours
    gTrappingXErrors = true;
    gTrappedXError = 0;
  }
  ~XErrorTrap() {
    XSync(display_, False);
    gTrappingXErrors = false;
    XSetErrorHandler(previous_);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool Failed() {
    XSync(display_, False);
    return gTrappedXError != 0;
  }

 private:
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace

void InstallStopSignalHandlers() {
  gStopSignal = 0;
  gStopDelivered = false;
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART keeps file reads of a load in progress intact (waits for
  // events still return early); SA_RESETHAND lets a second signal end a run
  // that is stuck before its loop.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int StopSignalReceived() { return gStopSignal; }

uint64_t X11RootWindow() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 0;
  uint64_t root = DefaultRootWindow(d);
  XCloseDisplay(d);
  return root;
}

X11WindowCheck CheckX11Window(uint64_t id) {
  if (id == 0 || id > 0xFFFFFFFFu) return X11WindowCheck::kNoSuchWindow;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return X11WindowCheck::kNoDisplay;
  bool exists = false;
  {
    XErrorTrap trap(d);
    XWindowAttributes attributes;
    exists = XGetWindowAttributes(d, static_cast<Window>(id), &attributes) != 0 && !trap.Failed();
  }
  XCloseDisplay(d);
  return exists ? X11WindowCheck::kExists : X11WindowCheck::kNoSuchWindow;
}

// [SECTION] Start-up and clock

bool VideoInit() {
  if (Ws().started) return true;
  // Before SDL's start, so that SDL's own handler (which restores display
  // modes on an error) passes errors on to ours instead of to Xlib's.
  XSetErrorHandler(RecordXError);
  // Our own loop decides what a quit request means (the window procedure's
  // close), and the saver must not block the screen blanker's own rules.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
  Ws().started = true;
  return true;
}

void VideoShutdown() {
  while (!Ws().windows.empty()) DestroyAppWindow(Ws().windows.front().handle);
  if (Ws().x11 != nullptr) {
    XCloseDisplay(Ws().x11);
    Ws().x11 = nullptr;
  }
  if (Ws().started) SDL_Quit();
  Ws() = WindowSystem{};
}

uint32_t TimeGetTime() { return SDL_GetTicks(); }

// [SECTION] Displays

int DisplayCount() { return std::max(0, SDL_GetNumVideoDisplays()); }

void EnumerateDisplays(std::vector<DisplayInfo>& out) {
  out.clear();
  int count = DisplayCount();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    DisplayInfo info;
    const char* name = SDL_GetDisplayName(i);
    info.adapterName = name != nullptr ? name : "DISPLAY";
    info.monitorName = info.adapterName;
    info.left = r.x;
    info.top = r.y;
    info.right = r.x + r.w;
    info.bottom = r.y + r.h;
    info.primary = i == 0;
    out.push_back(info);
  }
}

void GetDisplayModes(int display, std::vector<DisplayModeInfo>& out) {
  out.clear();
  int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    out.push_back({static_cast<uint32_t>(std::max(0, mode.w)), static_cast<uint32_t>(std::max(0, mode.h)),
                   SDL_BITSPERPIXEL(mode.format)});
  }
}

bool GetDesktopMode(int display, DisplayModeInfo& out) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
  out = {static_cast<uint32_t>(std::max(0, mode.w)), static_cast<uint32_t>(std::max(0, mode.h)),
         SDL_BITSPERPIXEL(mode.format)};
  return true;
}

// [SECTION] Windows

SDL_Window* SdlWindowOf(WindowHandle window) {
  AppWindow* w = Find(window);
  return w != nullptr ? w->sdl : nullptr;
}

namespace {

// Our child window, unless the server has already destroyed it with its parent.
void DestroyChildX11(unsigned long child) {
  if (child == 0 || Ws().x11 == nullptr) return;
  XErrorTrap trap(Ws().x11);
  XDestroyWindow(Ws().x11, child);
}

// A child of a foreign X11 window, made on our own connection and handed to
// SDL, which then reads its events through its own. The parent may vanish at
// any moment (its program ends): every request is made with errors trapped.
SDL_Window* CreateChildWindow(const WindowDesc& desc, unsigned long& child) {
  WindowSystem& ws = Ws();
  if (ws.x11 == nullptr) ws.x11 = XOpenDisplay(nullptr);
  if (ws.x11 == nullptr || desc.parentNative == 0 || desc.parentNative > 0xFFFFFFFFu) return nullptr;
  Window parent = static_cast<Window>(desc.parentNative);
  {
    XErrorTrap trap(ws.x11);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(ws.x11, parent, &attributes) == 0 || trap.Failed()) return nullptr;
    child = XCreateSimpleWindow(ws.x11, parent, 0, 0, std::max(1, attributes.width),
                                std::max(1, attributes.height), 0, 0, BlackPixel(ws.x11, DefaultScreen(ws.x11)));
    // On our own connection: tells us when the parent's end takes the child along.
    XSelectInput(ws.x11, child, StructureNotifyMask);
    XMapWindow(ws.x11, child);
    if (trap.Failed()) {
      child = 0;  // the parent went away, and the child with it
      return nullptr;
    }
  }
  if (desc.forDevice) SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(child));
  if (sdl == nullptr) {
    DestroyChildX11(child);
    child = 0;
    return nullptr;
  }
  // Event selection is per connection: ask for ours on SDL's.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
    XSelectInput(info.info.x11.display, child,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask |
                     LeaveWindowMask);
    XFlush(info.info.x11.display);
  }
  return sdl;
}

// The host's window itself, handed to SDL for drawing. Our own connection
// watches for its end (the host may destroy it at any moment) and its size;
// SDL's is told of size and exposure only, never of keys or the pointer,
// which belong to the host (and which the server lets only one client take
// on a window).
//
// A host may give a window of a visual our GL context cannot draw into:
// xscreensaver makes GL hacks' windows of a 32-bit visual, while the context
// SDL creates for a foreign window is of a 24-bit one, and the server refuses
// every image of the wrong depth. Then a child window of the screen's default
// visual, kept at the host window's size, is drawn into instead: it lies
// inside the host's window, so like the window itself it can never cover the
// host's own windows (its unlock dialog).
SDL_Window* AdoptHostWindow(const WindowDesc& desc, unsigned long& host, unsigned long& child) {
  WindowSystem& ws = Ws();
  if (ws.x11 == nullptr) ws.x11 = XOpenDisplay(nullptr);
  if (ws.x11 == nullptr || desc.parentNative == 0 || desc.parentNative > 0xFFFFFFFFu) return nullptr;
  Window window = static_cast<Window>(desc.parentNative);
  Window target = window;
  {
    XErrorTrap trap(ws.x11);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(ws.x11, window, &attributes) == 0 || trap.Failed()) return nullptr;
    XSelectInput(ws.x11, window, StructureNotifyMask);
    const int screen = XScreenNumberOfScreen(attributes.screen);
    if (desc.forDevice && attributes.depth != DefaultDepth(ws.x11, screen)) {
      XSetWindowAttributes own;
      own.colormap = DefaultColormap(ws.x11, screen);
      own.border_pixel = 0;
      own.background_pixel = BlackPixel(ws.x11, screen);
      child = XCreateWindow(ws.x11, window, 0, 0, std::max(1, attributes.width), std::max(1, attributes.height), 0,
                            DefaultDepth(ws.x11, screen), InputOutput, DefaultVisual(ws.x11, screen),
                            CWColormap | CWBorderPixel | CWBackPixel, &own);
      XMapWindow(ws.x11, child);
      target = child;
    }
    if (trap.Failed()) {
      child = 0;  // the window went away, and the child with it
      return nullptr;
    }
  }
  host = window;
  if (desc.forDevice) SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(target));
  if (sdl == nullptr) {
    DestroyChildX11(child);
    host = child = 0;
    return nullptr;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
    XErrorTrap trap(info.info.x11.display);
    XSelectInput(info.info.x11.display, target, ExposureMask | StructureNotifyMask);
  }
  return sdl;
}

}  // namespace

WindowHandle CreateAppWindow(const WindowDesc& desc, WindowProcFn proc) {
  if (!Ws().started) return kNoWindow;
  AppWindow w;
  w.proc = proc;
  w.owner = desc.owner;
  w.style = desc.style;
  w.forDevice = desc.forDevice;
  Uint32 deviceFlag = desc.forDevice ? SDL_WINDOW_OPENGL : 0;
  switch (desc.style) {
    case WindowStyle::kPopupTopmost:
      w.sdl = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height,
                               deviceFlag | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                   SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    case WindowStyle::kTestWindow:
      w.sdl = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height,
                               deviceFlag | (desc.resizable ? SDL_WINDOW_RESIZABLE : 0));
      break;
    case WindowStyle::kChild:
      w.sdl = CreateChildWindow(desc, w.childX11);
      break;
    case WindowStyle::kHostWindow:
      w.sdl = AdoptHostWindow(desc, w.hostX11, w.childX11);
      break;
  }
  if (w.sdl == nullptr) return kNoWindow;
  w.handle = SDL_GetWindowID(w.sdl);
  Ws().windows.push_back(w);
  if (proc != nullptr) proc(w.handle, kMsgCreate, 0, 0);
  // The first paint follows creation, as the window is shown.
  PostAppMessage(w.handle, kMsgPaint, 0, 0);
  return w.handle;
}

void DestroyAppWindow(WindowHandle window) {
  AppWindow* w = Find(window);
  if (w == nullptr) return;
  std::vector<WindowHandle> owned;
  for (const AppWindow& other : Ws().windows)
    if (other.owner == window) owned.push_back(other.handle);
  for (WindowHandle h : owned) DestroyAppWindow(h);
  w = Find(window);
  if (w->proc != nullptr) w->proc(window, kMsgDestroy, 0, 0);
  w = Find(window);  // the procedure may have touched the list
  if (w == nullptr) return;
  AppWindow gone = *w;
  Ws().windows.erase(Ws().windows.begin() + (w - Ws().windows.data()));
  SDL_DestroyWindow(gone.sdl);
  DestroyChildX11(gone.childX11);
  auto& timers = Ws().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window; }),
               timers.end());
  auto& queue = Ws().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [&](const WindowMsg& m) { return m.window == window && m.message != kMsgQuit; }),
              queue.end());
}

bool IsAppWindow(WindowHandle window) { return Find(window) != nullptr; }

bool GetClientSize(WindowHandle window, int& width, int& height) {
  AppWindow* w = Find(window);
  if (w == nullptr) return false;
  SDL_GetWindowSize(w->sdl, &width, &height);
  return true;
}

uint64_t NativeWindowId(WindowHandle window) {
  AppWindow* w = Find(window);
  if (w == nullptr) return 0;
  if (w->childX11 != 0) return w->childX11;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w->sdl, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
  return 0;
}

// [SECTION] Messages: SDL events, posted messages, activation, timers

void PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Ws().queue.push_back({window, message, wParam, lParam});
}

void PostQuit() { PostAppMessage(kNoWindow, kMsgQuit, 0, 0); }

void SetAppTimer(WindowHandle window, uintptr_t id, uint32_t periodMs) {
  KillAppTimer(window, id);
  Ws().timers.push_back({window, id, periodMs, TimeGetTime() + periodMs});
}

void KillAppTimer(WindowHandle window, uintptr_t id) {
  auto& timers = Ws().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; }),
               timers.end());
}

void SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

namespace {

uintptr_t VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  switch (key) {
    case SDLK_SPACE: return kVkSpace;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_DELETE: return 0x2E;
    default: return 0xE5;  // any other key: a key, never the space bar
  }
}

uintptr_t ButtonFlags() {
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  SDL_Keymod mods = SDL_GetModState();
  uintptr_t flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= kMkLButton;
  if (buttons & SDL_BUTTON_RMASK) flags |= kMkRButton;
  if (buttons & SDL_BUTTON_MMASK) flags |= kMkMButton;
  if (buttons & SDL_BUTTON_X1MASK) flags |= kMkXButton1;
  if (buttons & SDL_BUTTON_X2MASK) flags |= kMkXButton2;
  if (mods & KMOD_SHIFT) flags |= kMkShift;
  if (mods & KMOD_CTRL) flags |= kMkControl;
  return flags;
}

intptr_t PackPoint(int x, int y) { return (x & 0xFFFF) | ((y & 0xFFFF) << 16); }

// Turns one SDL event into zero or more queued messages.
void Translate(const SDL_Event& e) {
  WindowSystem& ws = Ws();
  switch (e.type) {
    case SDL_QUIT:  // SIGINT, SIGTERM where SDL took them: as the main window's close
      if (MainWindow() != kNoWindow)
        PostAppMessage(MainWindow(), kMsgClose, 0, 0);
      else
        PostQuit();
      break;
    case SDL_WINDOWEVENT:
      if (Find(e.window.windowID) == nullptr) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostAppMessage(e.window.windowID, kMsgSysCommand, kScClose, 0); break;
        case SDL_WINDOWEVENT_EXPOSED: PostAppMessage(e.window.windowID, kMsgPaint, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!ws.appActive) {
            ws.appActive = true;
            for (const AppWindow& w : ws.windows)
              if (w.owner == kNoWindow) PostAppMessage(w.handle, kMsgActivateApp, 1, 0);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ws.checkActivation = true; break;
      }
      break;
    case SDL_KEYDOWN: {
      WindowHandle target = e.key.windowID != 0 ? e.key.windowID : MainWindow();
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      SDL_Keycode key = e.key.keysym.sym;
      if (alt && key == SDLK_TAB)
        PostAppMessage(target, kMsgSysCommand, (e.key.keysym.mod & KMOD_SHIFT) ? uintptr_t{kScPrevWindow} : uintptr_t{kScNextWindow}, 0);
      else if (alt && key == SDLK_F4)
        PostAppMessage(target, kMsgSysCommand, kScClose, 0);
      else if (alt || key == SDLK_F10 || key == SDLK_LALT || key == SDLK_RALT)
        PostAppMessage(target, kMsgSysKeyDown, VirtualKey(key), 0);
      else
        PostAppMessage(target, kMsgKeyDown, VirtualKey(key), 0);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      uint32_t message = e.button.button == SDL_BUTTON_LEFT     ? uint32_t{kMsgLButtonDown}
                         : e.button.button == SDL_BUTTON_RIGHT  ? kMsgRButtonDown
                         : e.button.button == SDL_BUTTON_MIDDLE ? kMsgMButtonDown
                                                                : 0u;
      if (message != 0) PostAppMessage(e.button.windowID, message, ButtonFlags(), PackPoint(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEMOTION:
      // The cursor is chosen before the move is reported.
      PostAppMessage(e.motion.windowID, kMsgSetCursor, e.motion.windowID, 1 /* client area */);
      PostAppMessage(e.motion.windowID, kMsgMouseMove, ButtonFlags(), PackPoint(e.motion.x, e.motion.y));
      break;
    default:
      break;
  }
}

// Events on our own connection: a host's window changing size, and the end
// of a child window, whose foreign parent was destroyed, or of a host's
// window. The window is told as if it were being destroyed; there is nothing
// left to destroy on our side.
void ReadChildWindowEvents() {
  WindowSystem& ws = Ws();
  if (ws.x11 == nullptr) return;
  while (XPending(ws.x11) > 0) {
    XEvent e;
    XNextEvent(ws.x11, &e);
    if (e.type == ConfigureNotify) {
      // A host's window changed size: so does the child we draw into.
      for (AppWindow& w : ws.windows)
        if (w.hostX11 != 0 && w.childX11 != 0 && w.hostX11 == e.xconfigure.window) {
          XErrorTrap trap(ws.x11);
          XResizeWindow(ws.x11, w.childX11, std::max(1, e.xconfigure.width), std::max(1, e.xconfigure.height));
        }
      continue;
    }
    if (e.type != DestroyNotify) continue;
    for (AppWindow& w : ws.windows) {
      if (w.childX11 != 0 && w.childX11 == e.xdestroywindow.window) {
        w.childX11 = 0;
        PostAppMessage(w.handle, kMsgDestroy, 0, 0);
      }
      if (w.hostX11 != 0 && w.hostX11 == e.xdestroywindow.window) {
        w.hostX11 = 0;
        w.childX11 = 0;  // gone with it
        PostAppMessage(w.handle, kMsgDestroy, 0, 0);
      }
    }
  }
}

}  // namespace

bool PeekAppMessage(WindowMsg& out) {
  WindowSystem& ws = Ws();
  PostStopRequest();
  if (ws.queue.empty()) ReadChildWindowEvents();
  if (ws.queue.empty()) {
    SDL_Event e;
    while (ws.queue.empty() && SDL_PollEvent(&e)) Translate(e);
  }
  if (ws.queue.empty() && ws.checkActivation) {
    // Focus moving between our own windows is not a deactivation.
    ws.checkActivation = false;
    if (ws.appActive && SDL_GetKeyboardFocus() == nullptr) {
      ws.appActive = false;
      for (const AppWindow& w : ws.windows)
        if (w.owner == kNoWindow) PostAppMessage(w.handle, kMsgActivateApp, 0, 0);
    }
  }
  if (ws.queue.empty() && !ws.timers.empty()) {
    uint32_t now = TimeGetTime();
    for (Timer& t : ws.timers) {
      if (static_cast<int32_t>(now - t.due) >= 0) {
        t.due = now + t.period;
        PostAppMessage(t.window, kMsgTimer, t.id, 0);
        break;
      }
    }
  }
  if (ws.queue.empty()) return false;
  out = ws.queue.front();
  ws.queue.pop_front();
  return true;
}

void WaitForAppEvent(int timeoutMs) {
  if (!Ws().queue.empty() || (gStopSignal != 0 && !gStopDelivered)) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeoutMs) == 1) Translate(e);
}

intptr_t DispatchAppMessage(const WindowMsg& msg) {
  AppWindow* w = Find(msg.window);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(msg.window, msg.message, msg.wParam, msg.lParam);
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) {
  AppWindow* w = Find(window);
  if (w == nullptr) return 0;
  switch (message) {
    case kMsgSysCommand:
      if (wParam == kScClose) PostAppMessage(window, kMsgClose, 0, 0);
      return 0;
    case kMsgClose:
      DestroyAppWindow(window);
      return 0;
    case kMsgSetCursor:
      SetCursorVisible(true);  // the window's arrow cursor
      return 1;
    case kMsgPaint:
      if (!w->forDevice) {
        uint32_t black = 0xFF000000u;
        int width = 0, height = 0;
        GetClientSize(window, width, height);
        PaintWindowPixels(window, &black, 1, 1, 0, 0, width, height);
      }
      return 0;
    default:
      return 0;
  }
}

// [SECTION] Painting

void PaintWindowPixels(WindowHandle window, const uint32_t* pixels, int width, int height, int x,
                       int y, int w, int h) {
  AppWindow* win = Find(window);
  if (win == nullptr || win->forDevice || pixels == nullptr || width <= 0 || height <= 0) return;
  SDL_Surface* target = SDL_GetWindowSurface(win->sdl);
  if (target == nullptr) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height,
                                                           32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (source != nullptr) {
    SDL_Rect dest = {x, y, w, h};
    SDL_BlitScaled(source, nullptr, target, &dest);
    SDL_FreeSurface(source);
  }
  SDL_UpdateWindowSurface(win->sdl);
}

// [SECTION] X11 helpers: desktop capture, and windows for tests

namespace {
// A connection of our own for capture and the test helpers, opened on first use.
Display* HelperDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

// Windows of other clients may vanish while we look at them: the helpers make
// their requests inside an XErrorTrap, and the calls report failure through
// their results.

uint64_t CreateForeignX11Window(int width, int height, int x, int y, int depth) {
  Display* d = HelperDisplay();
  if (d == nullptr) return 0;
  Window w = 0;
  XVisualInfo visual;
  if (depth == 32 && XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &visual)) {
    XSetWindowAttributes attributes;
    attributes.colormap = XCreateColormap(d, DefaultRootWindow(d), visual.visual, AllocNone);
    attributes.background_pixel = 0xFFFFFFFFu;  // opaque white
    attributes.border_pixel = 0;
    w = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, 32, InputOutput, visual.visual,
                      CWColormap | CWBackPixel | CWBorderPixel, &attributes);
  } else {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, width, height, 0, 0, WhitePixel(d, DefaultScreen(d)));
  }
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

void ResizeForeignX11Window(uint64_t id, int width, int height) {
  Display* d = HelperDisplay();
  if (d == nullptr || id == 0) return;
  XResizeWindow(d, static_cast<Window>(id), static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
}

int X11ChildCount(uint64_t id) {
  Display* d = HelperDisplay();
  if (d == nullptr || id == 0) return -1;
  XErrorTrap guard(d);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, static_cast<Window>(id), &root, &parent, &children, &count) == 0 || guard.Failed()) return -1;
  if (children != nullptr) XFree(children);
  return static_cast<int>(count);
}

void DestroyForeignX11Window(uint64_t id) {
  Display* d = HelperDisplay();
  if (d == nullptr || id == 0) return;
  XDestroyWindow(d, static_cast<Window>(id));
  XSync(d, False);
}

bool CaptureRootWindow(std::vector<uint32_t>& pixels, int& width, int& height) {
  Display* d = HelperDisplay();
  if (d == nullptr) return false;
  return CaptureX11Window(DefaultRootWindow(d), pixels, width, height);
}

bool CaptureX11Window(uint64_t id, std::vector<uint32_t>& pixels, int& width, int& height) {
  Display* d = HelperDisplay();
  if (d == nullptr || id == 0) return false;
  XErrorTrap guard(d);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, static_cast<Window>(id), &attributes) == 0) return false;
  XImage* image = XGetImage(d, static_cast<Window>(id), 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  width = attributes.width;
  height = attributes.height;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int yy = 0; yy < height; ++yy)
    for (int xx = 0; xx < width; ++xx)
      pixels[static_cast<size_t>(yy) * width + xx] = 0xFF000000u | (XGetPixel(image, xx, yy) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

uint64_t FindX11WindowByName(const char* name) {
  Display* d = HelperDisplay();
  if (d == nullptr) return 0;
  XErrorTrap guard(d);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  uint64_t found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title != nullptr) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

namespace {

template <typename Fill>
bool SendX11Event(uint64_t window, long mask, Fill fill) {
  Display* d = HelperDisplay();
  if (d == nullptr || window == 0) return false;
  XErrorTrap guard(d);
  XEvent e;
  std::memset(&e, 0, sizeof(e));
  fill(d, e);
  bool ok = XSendEvent(d, static_cast<Window>(window), True, mask, &e) != 0;
  XFlush(d);
  return ok;
}

}  // namespace

bool SendX11Key(uint64_t window, const char* keysymName) {
  return SendX11Event(window, KeyPressMask, [&](Display* d, XEvent& e) {
    e.xkey.type = KeyPress;
    e.xkey.window = static_cast<Window>(window);
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.same_screen = True;
    e.xkey.time = CurrentTime;
    e.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym(keysymName));
  });
}

bool SendX11Button(uint64_t window, unsigned button, int x, int y) {
  return SendX11Event(window, ButtonPressMask, [&](Display* d, XEvent& e) {
    e.xbutton.type = ButtonPress;
    e.xbutton.window = static_cast<Window>(window);
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.same_screen = True;
    e.xbutton.button = button;
    e.xbutton.x = x, e.xbutton.y = y;
  });
}

bool SendX11Motion(uint64_t window, int x, int y) {
  return SendX11Event(window, PointerMotionMask, [&](Display* d, XEvent& e) {
    e.xmotion.type = MotionNotify;
    e.xmotion.window = static_cast<Window>(window);
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.same_screen = True;
    e.xmotion.x = x, e.xmotion.y = y;
  });
}

// [SECTION] Display power

namespace {

DisplayPower FromDpmsLevel(CARD16 level) {
  switch (level) {
    case DPMSModeStandby: return DisplayPower::kStandby;
    case DPMSModeSuspend: return DisplayPower::kSuspend;
    case DPMSModeOff: return DisplayPower::kOff;
    default: return DisplayPower::kOn;
  }
}

}  // namespace

DisplayPower QueryDisplayPower() {
  // Our own connection when there is one (a running saver asks every second
  // or so); the helper's otherwise.
  Display* d = Ws().x11 != nullptr ? Ws().x11 : HelperDisplay();
  if (d == nullptr) return DisplayPower::kOn;
  int eventBase = 0, errorBase = 0;
  if (!DPMSQueryExtension(d, &eventBase, &errorBase) || !DPMSCapable(d)) return DisplayPower::kOn;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(d, &level, &enabled) || !enabled) return DisplayPower::kOn;
  return FromDpmsLevel(level);
}

bool ForceDisplayPower(DisplayPower level) {
  Display* d = HelperDisplay();
  int eventBase = 0, errorBase = 0;
  if (d == nullptr || !DPMSQueryExtension(d, &eventBase, &errorBase) || !DPMSCapable(d)) return false;
  const CARD16 levels[] = {DPMSModeOn, DPMSModeStandby, DPMSModeSuspend, DPMSModeOff};
  DPMSEnable(d);
  bool ok = DPMSForceLevel(d, levels[static_cast<int>(level)]) != 0;
  XSync(d, False);
  return ok;
}
