// Polled keyboard and mouse over SDL2 (see input_source.h). An event watch
// collects what arrives between polls; the held-key state is kept from the
// same events, so it agrees with the presses a poll reports.
#include "platform/input_source.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/sdl_window_internal.h"

namespace {

// Pairs one SDL scancode with the one-byte code that is stored in keys[] and in
// RawKeyEvent::scanCode.
struct ScanCodePair {
  SDL_Scancode sdl;
  uint8_t code;
};

// SDL numbers keys by USB usage; the program's tables use keyboard scan codes.
constexpr ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},          {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},          {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},         {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},    {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},         {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},         {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},         {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},         {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},         {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_NONUSHASH, 43},  {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},         {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},         {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},     {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},        {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},        {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},        {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},      {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},      {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},   {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},      {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},   {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},     {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// The single input state that the event watch and every InputSource function share. Each access
// after opening takes mutex, because the watch can run on a different thread from the one that
// polls.
struct Source {
  std::mutex mutex;  // SDL may run event watches on the thread that adds the event
  // Keeps the watch from being registered twice. Only InputSourceOpen sets it and only
  // InputSourceClose clears it.
  bool open = false;
  // Decide whether Watch records key or mouse events. The Acquire functions can only turn them on
  // while open is set.
  bool keyboard = false, mouse = false;
  bool exclusiveMouse = false;
  // Pending key events, oldest first, eventCount of them. Once the buffer is full, further events
  // are dropped, but keys[] and sequence still advance.
  RawKeyEvent events[kInputKeyBufferSize];
  int eventCount = 0;
  uint32_t sequence = 0;
  // Indexed by the one-byte code: 0x80 while held, 0 otherwise. Index 0 is never written, because
  // unmapped keys are skipped.
  uint8_t keys[256] = {};
  bool capsLock = false;
  // Accumulated since the last InputSourceTakeMouse. The wheel counts 120 per notch.
  int32_t dx = 0, dy = 0, wheel = 0;
  // In ButtonIndex order (left, right, middle, X1), 0x80 while down. This is state, so a take does
  // not reset it.
  uint8_t buttons[4] = {};
};

// A function-local static, built on first use by whichever comes first, the watch or an API call.
Source& S() {
  static Source source;
  return source;
}

// X2 and any other button give -1, and Watch then ignores the event.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

// SDL calls this for each event added to its queue. It records the event under the lock without
// taking it off the queue, so the program's own event loop still receives it.
int Watch(void*, SDL_Event* e) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!s.keyboard) break;
      bool pressed = e->type == SDL_KEYDOWN;
      // Caps lock is read from the modifiers of every key event, repeats and unmapped keys
      // included, so it stays current even when the key itself is skipped.
      s.capsLock = (e->key.keysym.mod & KMOD_CAPS) != 0;
      if (pressed && e->key.repeat != 0) break;  // a held key is one press
      uint8_t code = ScanCodeOfSdlScancode(e->key.keysym.scancode);
      // A key with no entry in kScanCodes leaves keys[], sequence and the buffer untouched.
      if (code == 0) break;
      s.keys[code] = pressed ? 0x80 : 0;
      // Incremented before the buffer check. With 16 events waiting, a 17th press still gets a
      // number, so the next taken event shows a gap in sequence.
      ++s.sequence;
      if (s.eventCount < kInputKeyBufferSize) s.events[s.eventCount++] = {code, pressed, e->key.timestamp, s.sequence};
      break;
    }
    case SDL_MOUSEMOTION:
      if (s.mouse) s.dx += e->motion.xrel, s.dy += e->motion.yrel;
      break;
    case SDL_MOUSEWHEEL:
      // y is negated when SDL reports the direction as flipped. So y = 1 adds 120 normally and
      // -120 when flipped.
      if (s.mouse) s.wheel += (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y) * 120;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int i = ButtonIndex(e->button.button);
      // Unmapped buttons (i = -1) are dropped, and so is every button while the mouse is not
      // acquired.
      if (s.mouse && i >= 0) s.buttons[i] = e->type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      break;
    }
    default: break;
  }
  return 1;
}

}  // namespace

// A linear search in which the first match wins. No table entry maps to 0, so 0 means no code. For
// example, SDL_SCANCODE_F13 has no entry and gives 0.
uint8_t ScanCodeOfSdlScancode(int sdlScancode) {
  for (const ScanCodePair& p : kScanCodes)
    if (p.sdl == sdlScancode) return p.code;
  return 0;
}

bool InputSourceOpen(WindowHandle window, bool exclusiveMouse) {
  // Without SDL's event subsystem running there are no events to watch, so nothing is registered.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  Source& s = S();
  // Checked so that a second open does not register Watch twice. The flags below are still reset,
  // which re-acquires both devices.
  if (!s.open) SDL_AddEventWatch(Watch, nullptr);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.open = true;
    s.keyboard = s.mouse = true;
    s.exclusiveMouse = exclusiveMouse;
  }
  // Exclusive: the pointer stays with the window and motion is unbounded.
  if (exclusiveMouse && SdlWindowOf(window) != nullptr) SDL_SetRelativeMouseMode(SDL_TRUE);
  return true;
}

// Closing while nothing is open does nothing.
void InputSourceClose() {
  Source& s = S();
  if (!s.open) return;
  // The watch is removed before the state is cleared, so later events do not refill it.
  SDL_DelEventWatch(Watch, nullptr);
  if (s.exclusiveMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
  std::lock_guard<std::mutex> lock(s.mutex);
  // capsLock and sequence are kept. Buffered events, held keys, motion and buttons are discarded.
  s.open = s.keyboard = s.mouse = s.exclusiveMouse = false;
  s.eventCount = 0;
  std::memset(s.keys, 0, sizeof(s.keys));
  s.dx = s.dy = s.wheel = 0;
  std::memset(s.buttons, 0, sizeof(s.buttons));
}

// Acquiring while closed leaves the keyboard off. Releasing drops pending events and held keys, so
// a key let go while unacquired does not stay down.
void InputSourceAcquireKeyboard(bool acquired) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.keyboard = s.open && acquired;
  if (!s.keyboard) s.eventCount = 0, std::memset(s.keys, 0, sizeof(s.keys));
}

// Works like the keyboard: releasing zeroes motion, wheel and buttons, so nothing stays held.
void InputSourceAcquireMouse(bool acquired) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.mouse = s.open && acquired;
  if (!s.mouse) s.dx = s.dy = s.wheel = 0, std::memset(s.buttons, 0, sizeof(s.buttons));
}

// Hands over up to max events and empties the buffer whatever max is. With 5 waiting and max 3,
// the first 3 are returned and the other 2 are lost.
int InputSourceTakeKeyEvents(RawKeyEvent* out, int max) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  int n = s.eventCount < max ? s.eventCount : max;
  for (int i = 0; i < n; ++i) out[i] = s.events[i];
  s.eventCount = 0;
  return n;
}

void InputSourceKeyState(uint8_t out[256]) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::memcpy(out, s.keys, 256);
}

bool InputSourceCapsLock() {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.capsLock;
}

// Motion and wheel are reset after the copy, but buttons are not. Two takes in a row give 0 motion
// and the same buttons.
void InputSourceTakeMouse(int32_t& dx, int32_t& dy, int32_t& wheel, uint8_t buttons[4]) {
  Source& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  dx = s.dx, dy = s.dy, wheel = s.wheel;
  std::memcpy(buttons, s.buttons, 4);
  s.dx = s.dy = s.wheel = 0;
}
