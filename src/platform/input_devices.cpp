// Keyboard and mouse polling over SDL2 in DirectInput scan codes: one event
// watch collects key events, motion, wheel and buttons as SDL queues them
// (whoever drains the queue), and each poll hands them out with the held keys
// kept from the same events, so they agree with the presses a poll reports.
// Also the typed-character table and the clipboard.
#include "platform/input_devices.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/message_box.h"
#include "platform/sdl_window_internal.h"

// [SECTION] InputState

bool InputState::KeyState(int scanCode, int mode) const {
  // Codes outside 0..255 report false in both modes, and any mode other than 1 or 2 also reports
  // false.
  if (scanCode < 0 || scanCode > 255) return false;
  if (mode == 2) return held[scanCode];
  if (mode != 1) return false;
  // A linear scan over this poll's presses; a key pressed twice between polls is listed twice but
  // gives the same answer.
  for (int i = 0; i < pressCount; ++i) {
    if (presses[i] == scanCode) return true;
  }
  return false;
}

bool InputState::AnyKeyPressed() const {
  for (int i = 0; i < pressCount; ++i) {
    // A zero entry counts as no press, since no SDL key maps to scan code 0.
    if (presses[i] != 0) return true;
  }
  return false;
}

void InputState::Press(uint8_t scanCode) {
  // Beyond kMaxPresses the press itself is dropped, but the key is still marked held.
  if (pressCount < kMaxPresses) {
    // The modifiers are read before held is set, so pressing Shift records pressShift false unless
    // the other Shift was already down.
    pressShift[pressCount] = ShiftHeld();
    pressCtrl[pressCount] = CtrlHeld();
    presses[pressCount++] = scanCode;
  }
  held[scanCode] = true;
}

// [SECTION] Character table: scan code, character, shifted character.
namespace {
struct KeyCharacter {
  uint8_t code;
  char plain, shifted;
};
// Keypad digits and operators give the same character shifted or not; top-row digits and
// punctuation take their shifted symbols.
constexpr KeyCharacter kCharacters[] = {
    {82, '0', '0'}, {79, '1', '1'}, {80, '2', '2'}, {81, '3', '3'}, {75, '4', '4'}, {76, '5', '5'},
    {77, '6', '6'}, {71, '7', '7'}, {72, '8', '8'}, {73, '9', '9'},
    {74, '-', '-'}, {78, '+', '+'}, {55, '*', '*'}, {181, '/', '/'}, {83, '.', '.'},
    {11, '0', ')'}, {2, '1', '!'}, {3, '2', '"'}, {4, '3', '#'}, {5, '4', '$'}, {6, '5', '%'},
    {7, '6', '^'}, {8, '7', '&'}, {9, '8', '*'}, {10, '9', '('},
    {12, '-', '_'}, {13, '=', '+'},
    {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'}, {20, 't', 'T'}, {21, 'y', 'Y'},
    {22, 'u', 'U'}, {23, 'i', 'I'}, {24, 'o', 'O'}, {25, 'p', 'P'},
    {30, 'a', 'A'}, {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'}, {38, 'l', 'L'},
    {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'}, {47, 'v', 'V'}, {48, 'b', 'B'}, {49, 'n', 'N'},
    {50, 'm', 'M'},
    {39, ';', ':'}, {40, '\'', '"'}, {43, '\\', '|'}, {53, '/', '?'}, {57, ' ', ' '},
    {26, '[', '{'}, {27, ']', '}'}, {51, ',', '<'}, {52, '.', '>'}, {41, '`', '~'},
};
// The build fails if the table no longer has 63 entries.
static_assert(sizeof(kCharacters) / sizeof(kCharacters[0]) == 63);

const KeyCharacter* FindKey(uint8_t code) {
  for (const KeyCharacter& k : kCharacters) {
    if (k.code == code) return &k;
  }
  return nullptr;
}
}  // namespace

int CharacterOfKey(uint8_t scanCode, bool shifted) {
  const KeyCharacter* k = FindKey(scanCode);
  if (k == nullptr) return -1;
  // The cast keeps characters in 0..255, so they never collide with the -1 that means no key.
  return static_cast<unsigned char>(shifted ? k->shifted : k->plain);
}

// Only presses[0] is used; later presses in the same poll type nothing here.
int TypedCharacter(const InputState& input) {
  if (input.pressCount == 0) return -1;
  const KeyCharacter* k = FindKey(input.presses[0]);
  if (k == nullptr) return -1;
  // Shift counts when it was down at the press or is down at the poll, so a quick Shift+key typed
  // between polls still shifts.
  bool shift = input.pressShift[0] || input.ShiftHeld();
  bool letter = k->plain >= 'a' && k->plain <= 'z';
  // Letters take the upper case when Shift and Caps Lock differ: Caps on with Shift held gives
  // 'a', Caps on alone gives 'A', and a digit key with Caps on alone stays '1'.
  bool upper = letter ? (shift != input.capsLock) : shift;
  return static_cast<unsigned char>(upper ? k->shifted : k->plain);
}

// [SECTION] SDL scan codes (USB usage numbers) to DirectInput scan codes.
namespace {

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

}  // namespace

// A linear search; the backslash and non-US hash keys both give 43, and unmapped keys give 0,
// which no table entry uses.
uint8_t ScanCodeOfSdlScancode(int sdlScancode) {
  for (const ScanCodePair& p : kScanCodes)
    if (p.sdl == sdlScancode) return p.code;
  return 0;
}

// [SECTION] InputDevices

struct InputDevices::Collector {
  // One buffered key transition; releases are kept too, so PollKeyboard can tell whether the first
  // event was a press.
  struct KeyEvent {
    uint8_t code;
    bool pressed, shift, ctrl;  // the modifiers as they were at this event
  };
  // Every member below is read and written under this lock, by the watch as well as by the poll
  // and acquire calls.
  std::mutex mutex;  // SDL may run event watches on the thread that adds the event
  // Set false while a device is not acquired; the watch then ignores that device's events.
  bool keyboard = false, mouse = false;
  bool exclusiveMouse = false;
  // Holds presses and releases together, so at most kBufferSize transitions survive between polls;
  // since that equals InputState::kMaxPresses, PollKeyboard can never write past presses.
  KeyEvent events[kBufferSize] = {};
  int eventCount = 0;
  // Held keys by scan code, updated by every mapped non-repeat key event even when events is full.
  bool keys[256] = {};
  bool capsLock = false;
  // Motion and wheel add up across events and are zeroed by each PollMouse.
  int32_t dx = 0, dy = 0, wheel = 0;
  bool buttons[4] = {};
  bool pressedSince[4] = {};  // a button went down since the previous poll

  // Drops buffered events and held keys; capsLock keeps its value.
  void ClearKeyboard() { eventCount = 0, std::memset(keys, 0, sizeof(keys)); }
  void ClearMouse() {
    dx = dy = wheel = 0;
    std::memset(buttons, 0, sizeof(buttons)), std::memset(pressedSince, 0, sizeof(pressedSince));
  }

  // Only four SDL buttons map to slots; any other button gives -1 and is ignored.
  static int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
      case SDL_BUTTON_LEFT: return 0;
      case SDL_BUTTON_RIGHT: return 1;
      case SDL_BUTTON_MIDDLE: return 2;
      case SDL_BUTTON_X1: return 3;
      default: return -1;
    }
  }

  // Runs for each event as SDL adds it to its queue, whoever later takes it off.
  static int Watch(void* data, SDL_Event* e) {
    Collector& c = *static_cast<Collector*>(data);
    std::lock_guard<std::mutex> lock(c.mutex);
    switch (e->type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (!c.keyboard) break;
        bool pressed = e->type == SDL_KEYDOWN;
        // Caps Lock is read from every key event, repeats and unmapped keys included, before those
        // are filtered out.
        c.capsLock = (e->key.keysym.mod & KMOD_CAPS) != 0;
        if (pressed && e->key.repeat != 0) break;  // a held key is one press
        uint8_t code = ScanCodeOfSdlScancode(e->key.keysym.scancode);
        // Keys without a scan code are neither held nor buffered.
        if (code == 0) break;
        c.keys[code] = pressed;
        // Later events are lost until the next poll, as with a full device buffer.
        if (c.eventCount < kBufferSize)
          c.events[c.eventCount++] = {code, pressed, (e->key.keysym.mod & KMOD_SHIFT) != 0,
                                      (e->key.keysym.mod & KMOD_CTRL) != 0};
        break;
      }
      case SDL_MOUSEMOTION:
        if (c.mouse) c.dx += e->motion.xrel, c.dy += e->motion.yrel;
        break;
      case SDL_MOUSEWHEEL:
        // Flipped wheels are negated so a positive value always means the same direction; each
        // notch adds 120, so two notches forward give 240.
        if (c.mouse) c.wheel += (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y) * 120;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int i = ButtonIndex(e->button.button);
        if (!c.mouse || i < 0) break;
        c.buttons[i] = e->type == SDL_MOUSEBUTTONDOWN;
        // pressedSince stays set after the release, so a press and release between two polls is
        // still reported by the next poll.
        if (c.buttons[i]) c.pressedSince[i] = true;
        break;
      }
      default: break;
    }
    return 1;
  }
};

// Constructed on first call and destroyed at exit, when its destructor calls Release.
InputDevices& TheInput() {
  static InputDevices input;
  return input;
}

InputDevices::InputDevices() = default;

InputDevices::~InputDevices() { Release(); }

bool InputDevices::Init(WindowHandle window, bool exclusiveMouse) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
    ShowMessageBox("DirectInput Error", "DirectInput Create error", MessageBoxKind::kError);
    return false;
  }
  // A second Init reuses the existing collector and watch instead of adding another.
  if (!collector_) {
    collector_ = std::make_unique<Collector>();
    // No key event has been seen yet, so Caps Lock starts from SDL's current modifier state.
    collector_->capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    SDL_AddEventWatch(&Collector::Watch, collector_.get());
  }
  {
    std::lock_guard<std::mutex> lock(collector_->mutex);
    collector_->keyboard = collector_->mouse = true;
    collector_->exclusiveMouse = exclusiveMouse;
  }
  // Exclusive: the pointer stays with the window and motion is unbounded.
  if (exclusiveMouse && SdlWindowOf(window) != nullptr) SDL_SetRelativeMouseMode(SDL_TRUE);
  window_ = window;
  keyboard_ = mouse_ = true;
  return true;
}

void InputDevices::Release() {
  if (collector_) {
    // The watch is removed before the collector is freed, so it can no longer write into that
    // memory; relative mode is turned off only when this instance was started exclusive.
    SDL_DelEventWatch(&Collector::Watch, collector_.get());
    if (collector_->exclusiveMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
    collector_.reset();
  }
  keyboard_ = mouse_ = false;
  window_ = kNoWindow;
  // Resets everything callers can query, so every query after Release reports nothing.
  state_ = InputState();
  firstEventPressed_ = false;
  dx_ = dy_ = 0;
}

void InputDevices::SetKeyboardAcquired(bool acquired) {
  // keyboard_ is true only after a successful Init, so collector_ exists once past this check.
  if (!keyboard_) return;
  std::lock_guard<std::mutex> lock(collector_->mutex);
  collector_->keyboard = acquired;
  if (!acquired) collector_->ClearKeyboard();
}

void InputDevices::SetMouseAcquired(bool acquired) {
  if (!mouse_) return;
  std::lock_guard<std::mutex> lock(collector_->mutex);
  collector_->mouse = acquired;
  if (!acquired) collector_->ClearMouse();
}

void InputDevices::PollKeyboard() {
  if (!keyboard_) return;
  Collector& c = *collector_;
  std::lock_guard<std::mutex> lock(c.mutex);
  // The previous poll's presses are replaced, not added to.
  state_.pressCount = 0;
  for (int i = 0; i < c.eventCount; ++i) {
    const Collector::KeyEvent& k = c.events[i];
    // Releases only move the held keys; they never appear among presses.
    if (!k.pressed) continue;
    state_.pressShift[state_.pressCount] = k.shift;
    state_.pressCtrl[state_.pressCount] = k.ctrl;
    state_.presses[state_.pressCount++] = k.code;
  }
  // The first buffered event may be a release: with events release A then press B, presses holds B
  // but firstEventPressed_ is false, so TypedCharacter() returns -1.
  firstEventPressed_ = c.eventCount > 0 && c.events[0].pressed;
  c.eventCount = 0;
  // Held keys come from the same events as the presses, so a key pressed and released since the
  // last poll is among the presses but not held.
  std::memcpy(state_.held, c.keys, sizeof(state_.held));
  state_.capsLock = c.capsLock;
}

void InputDevices::PollMouse() {
  if (!mouse_) return;
  {
    Collector& c = *collector_;
    std::lock_guard<std::mutex> lock(c.mutex);
    // Motion is handed over and zeroed in one locked step, so no event falls between the read and
    // the reset.
    dx_ = c.dx, dy_ = c.dy;
    state_.wheel = float(c.wheel);
    c.dx = c.dy = c.wheel = 0;
    // A click quicker than a frame still shows the button down for one poll.
    for (int i = 0; i < 4; ++i) {
      state_.buttons[i] = c.buttons[i] || c.pressedSince[i];
      c.pressedSince[i] = false;
    }
  }
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  state_.pointerPixelX = x, state_.pointerPixelY = y;
  int w = 0, h = 0;
  if (SDL_Window* window = SdlWindowOf(window_)) SDL_GetWindowSize(window, &w, &h);
  // The fraction divides by the window size, so x 320 in a 640-wide window gives 0.5; with no
  // window both fractions are 0.
  state_.pointerX = w > 0 ? float(x) / float(w) : 0.f;
  state_.pointerY = h > 0 ? float(y) / float(h) : 0.f;
}

void InputDevices::Poll(InputState& state) {
  // Pumping first lets the watch see events still waiting to enter SDL's queue, so this poll
  // includes them.
  SDL_PumpEvents();
  PollKeyboard();
  PollMouse();
  state = state_;
}

// [SECTION] Clipboard and desktop facts

bool GetClipboardText(std::string& out) {
  // out is cleared first, so every false return leaves it empty; an empty clipboard string also
  // returns false.
  out.clear();
  if (SDL_HasClipboardText() != SDL_TRUE) return false;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return false;
  out = text;
  // SDL allocates the returned text, which is copied into out and freed here.
  SDL_free(text);
  return !out.empty();
}

// A null text sets the clipboard to an empty string.
void SetClipboardText(const char* text) { SDL_SetClipboardText(text != nullptr ? text : ""); }

// Returns a fixed 500 without asking the desktop.
uint32_t DoubleClickTimeMs() { return 500; }
