// Keyboard and mouse polling over SDL2 in DirectInput scan codes: an event
// watch collects key presses and wheel turns as SDL queues them (whoever
// drains the queue), and each poll adds the held keys, the pointer and the
// buttons. Also the typed-character table and the clipboard.
#include "platform/input_devices.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl_window_internal.h"

// [SECTION] InputState

bool InputState::KeyState(int scanCode, int mode) const {
  if (scanCode < 0 || scanCode > 255) return false;
  if (mode == 2) return held[scanCode];
  if (mode != 1) return false;
  for (int i = 0; i < pressCount; ++i) {
    if (presses[i] == scanCode) return true;
  }
  return false;
}

bool InputState::AnyKeyPressed() const {
  for (int i = 0; i < pressCount; ++i) {
    if (presses[i] != 0) return true;
  }
  return false;
}

void InputState::Press(uint8_t scanCode) {
  if (pressCount < kMaxPresses) {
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
  return static_cast<unsigned char>(shifted ? k->shifted : k->plain);
}

int TypedCharacter(const InputState& input) {
  if (input.pressCount == 0) return -1;
  const KeyCharacter* k = FindKey(input.presses[0]);
  if (k == nullptr) return -1;
  bool shift = input.pressShift[0] || input.ShiftHeld();
  bool letter = k->plain >= 'a' && k->plain <= 'z';
  bool upper = letter ? (shift != input.capsLock) : shift;
  return static_cast<unsigned char>(upper ? k->shifted : k->plain);
}

// [SECTION] SDL scan codes (USB usage numbers) to DirectInput scan codes.
namespace {
uint8_t ToScanCode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return kLetters[s - SDL_SCANCODE_A];
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return uint8_t(2 + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return uint8_t(59 + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_RETURN: return kKeyEnter;
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_SPACE: return kKeySpace;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_BACKSLASH: return 43;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: return 53;
    case SDL_SCANCODE_CAPSLOCK: return kKeyCapsLock;
    case SDL_SCANCODE_LCTRL: return kKeyLeftCtrl;
    case SDL_SCANCODE_RCTRL: return kKeyRightCtrl;
    case SDL_SCANCODE_LSHIFT: return kKeyLeftShift;
    case SDL_SCANCODE_RSHIFT: return kKeyRightShift;
    case SDL_SCANCODE_LALT: return 56;
    case SDL_SCANCODE_HOME: return kKeyHome;
    case SDL_SCANCODE_END: return kKeyEnd;
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_DOWN: return kKeyDown;
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    case SDL_SCANCODE_INSERT: return kKeyInsert;
    case SDL_SCANCODE_DELETE: return kKeyDelete;
    case SDL_SCANCODE_PAGEUP: return 201;
    case SDL_SCANCODE_PAGEDOWN: return 209;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_KP_MULTIPLY: return 55;
    case SDL_SCANCODE_KP_DIVIDE: return 181;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_KP_ENTER: return kKeyPadEnter;
    default: return 0;
  }
}
}  // namespace

// [SECTION] InputDevices

struct InputDevices::Impl {
  uint32_t window = 0;
  bool watching = false;
  // Filled by the event watch between polls (SDL calls it on the thread that
  // pumps events, which is the program's only thread).
  uint8_t presses[InputState::kMaxPresses] = {};
  bool pressShift[InputState::kMaxPresses] = {};
  bool pressCtrl[InputState::kMaxPresses] = {};
  int pressCount = 0;
  float wheel = 0;
  bool pressedSince[4] = {};  // a button went down since the previous poll

  static int Watch(void* data, SDL_Event* e) {
    Impl* self = static_cast<Impl*>(data);
    if (e->type == SDL_KEYDOWN && e->key.repeat == 0) {
      uint8_t code = ToScanCode(e->key.keysym.scancode);
      if (code != 0 && self->pressCount < InputState::kMaxPresses) {
        self->pressShift[self->pressCount] = (e->key.keysym.mod & KMOD_SHIFT) != 0;
        self->pressCtrl[self->pressCount] = (e->key.keysym.mod & KMOD_CTRL) != 0;
        self->presses[self->pressCount++] = code;
      }
    } else if (e->type == SDL_MOUSEBUTTONDOWN) {
      int i = e->button.button == SDL_BUTTON_LEFT ? 0 : e->button.button == SDL_BUTTON_RIGHT ? 1
              : e->button.button == SDL_BUTTON_MIDDLE ? 2 : e->button.button == SDL_BUTTON_X1 ? 3 : -1;
      if (i >= 0) self->pressedSince[i] = true;
    } else if (e->type == SDL_MOUSEWHEEL) {
      self->wheel += float(e->wheel.y) * 120.f;
    }
    return 1;
  }
};

InputDevices::InputDevices() : impl_(new Impl) {}

InputDevices::~InputDevices() {
  if (impl_->watching) SDL_DelEventWatch(&Impl::Watch, impl_);
  delete impl_;
}

bool InputDevices::Init(uint32_t window) {
  impl_->window = window;
  if (!impl_->watching) SDL_AddEventWatch(&Impl::Watch, impl_);
  impl_->watching = true;
  return true;
}

void InputDevices::Poll(InputState& state) {
  SDL_PumpEvents();
  std::memcpy(state.presses, impl_->presses, sizeof(state.presses));
  std::memcpy(state.pressShift, impl_->pressShift, sizeof(state.pressShift));
  std::memcpy(state.pressCtrl, impl_->pressCtrl, sizeof(state.pressCtrl));
  state.pressCount = impl_->pressCount;
  impl_->pressCount = 0;
  state.wheel = impl_->wheel;
  impl_->wheel = 0;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  std::memset(state.held, 0, sizeof(state.held));
  for (int s = 0; s < count; ++s) {
    if (keys[s] == 0) continue;
    uint8_t code = ToScanCode(SDL_Scancode(s));
    if (code != 0) state.held[code] = true;
  }
  state.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
  int x = 0, y = 0;
  Uint32 buttons = SDL_GetMouseState(&x, &y);
  state.buttons[0] = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  state.buttons[1] = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
  state.buttons[2] = (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
  state.buttons[3] = (buttons & SDL_BUTTON(SDL_BUTTON_X1)) != 0;
  // A click quicker than a frame still shows the button down for one poll.
  for (int i = 0; i < 4; ++i) {
    state.buttons[i] = state.buttons[i] || impl_->pressedSince[i];
    impl_->pressedSince[i] = false;
  }
  state.pointerPixelX = x, state.pointerPixelY = y;
  int w = 0, h = 0;
  if (SDL_Window* window = SdlWindowOf(impl_->window)) SDL_GetWindowSize(window, &w, &h);
  state.pointerX = w > 0 ? float(x) / float(w) : 0.f;
  state.pointerY = h > 0 ? float(y) / float(h) : 0.f;
}

// [SECTION] Clipboard and desktop facts

bool GetClipboardText(std::string& out) {
  out.clear();
  if (SDL_HasClipboardText() != SDL_TRUE) return false;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return false;
  out = text;
  SDL_free(text);
  return !out.empty();
}

void SetClipboardText(const char* text) { SDL_SetClipboardText(text != nullptr ? text : ""); }

uint32_t DoubleClickTimeMs() { return 500; }
