// Polled keyboard and mouse in DirectInput scan codes: the state one poll
// delivers (buffered key presses, held keys, pointer, buttons, wheel), the
// typed-character table, the one SDL collector behind them (TheInput()), and
// the clipboard's text. Only input_devices.cpp includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_messages.h"

// Scan codes the program looks at by name.
enum ScanCode : uint8_t {
  kKeyEscape = 1, kKeyBackspace = 14, kKeyTab = 15, kKeyEnter = 28, kKeyLeftCtrl = 29,
  kKeyLeftShift = 42, kKeyRightShift = 54, kKeySpace = 57, kKeyCapsLock = 58,
  kKeyA = 30, kKeyC = 46, kKeyV = 47,
  kKeyPadEnter = 156, kKeyRightCtrl = 157,
  kKeyHome = 199, kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205, kKeyEnd = 207, kKeyDown = 208,
  kKeyInsert = 210, kKeyDelete = 211,
};

// What one poll saw. Tests fill it by hand; InputDevices fills it from SDL.
struct InputState {
  static constexpr int kMaxPresses = 16;  // key presses kept per poll, as a device buffer holds
  uint8_t presses[kMaxPresses] = {};      // scan codes pressed since the previous poll, in order
  // Shift and Ctrl as they were at each press: a quick Shift+key typed
  // between two polls is released again before the poll sees it held.
  bool pressShift[kMaxPresses] = {};
  bool pressCtrl[kMaxPresses] = {};
  int pressCount = 0;
  bool held[256] = {};                    // keys down at the poll
  bool capsLock = false;
  // The pointer in the window as a fraction of its client area (0..1), and in pixels.
  float pointerX = 0, pointerY = 0;
  int pointerPixelX = 0, pointerPixelY = 0;
  float wheel = 0;  // wheel movement since the previous poll, in the device's units (120 a notch)
  bool buttons[4] = {};  // left, right, middle, fourth

  // mode 1: a press of the key is among this poll's presses; mode 2: the key is down now.
  bool KeyState(int scanCode, int mode) const;
  bool AnyKeyPressed() const;
  bool ShiftHeld() const { return held[kKeyLeftShift] || held[kKeyRightShift]; }
  bool CtrlHeld() const { return held[kKeyLeftCtrl] || held[kKeyRightCtrl]; }
  // Appends a press (and marks the key down) with the modifiers held now,
  // for tests and the poller.
  void Press(uint8_t scanCode);
  void ClearPresses() { pressCount = 0; }
};

// The character the first press of the poll types, or -1: letters take the
// upper case when exactly one of Caps Lock and Shift is on, other keys their
// shifted character when Shift is held.
int TypedCharacter(const InputState& input);
// The character a scan code types (shifted or not), or -1 for keys outside the table.
int CharacterOfKey(uint8_t scanCode, bool shifted);
// The scan code of an SDL scancode (SDL numbers keys by USB usage), 0 for keys without one.
uint8_t ScanCodeOfSdlScancode(int sdlScancode);

// SDL keyboard and mouse of the program's windows, polled once per frame.
// An event watch collects every key and mouse event as it enters SDL's queue
// (whoever takes it off afterwards), so a key pressed and released within one
// frame is still seen pressed, and a button clicked within one frame is seen
// down at that poll. Each started instance has its own watch; TheInput() is
// the instance the program shares.
class InputDevices {
 public:
  static constexpr int kBufferSize = InputState::kMaxPresses;  // key events (presses and releases) kept between polls
  static constexpr int kPressed = 1;  // KeyState mode: pressed since the previous poll
  static constexpr int kDown = 2;     // KeyState mode: down at the poll

  InputDevices();
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Starts both devices for the window; false (with an error box) when SDL's
  // events are not running, and every query then reports nothing. An
  // exclusive mouse is captured in relative mode (no cursor, unbounded motion).
  bool Init(WindowHandle window, bool exclusiveMouse);
  void Release();
  // While not acquired a device collects nothing and reports nothing held.
  void SetKeyboardAcquired(bool acquired);
  void SetMouseAcquired(bool acquired);

  void PollKeyboard();
  void PollMouse();
  // Pumps SDL's events, polls both devices and fills state with everything
  // since the previous poll, the pointer's place in the window included.
  void Poll(InputState& state);

  // Relative motion and wheel of the last mouse poll.
  float MouseX() const { return mouse_ ? static_cast<float>(dx_) : 0.0f; }
  float MouseY() const { return mouse_ ? static_cast<float>(dy_) : 0.0f; }
  float MouseWheel() const { return mouse_ ? state_.wheel : 0.0f; }
  bool MouseButton(int i) const { return mouse_ && i >= 0 && i < 4 && state_.buttons[i]; }
  bool KeyState(int scanCode, int mode) const { return keyboard_ && state_.KeyState(scanCode, mode); }
  bool AnyKeyPressed() const { return keyboard_ && state_.AnyKeyPressed(); }
  // The character of this poll's first buffered event when it is a press of
  // a key with one, after Shift and (for letters) Caps Lock; -1 otherwise.
  int TypedCharacter() const { return keyboard_ && firstEventPressed_ ? ::TypedCharacter(state_) : -1; }

 private:
  struct Collector;  // filled by the event watch between polls
  std::unique_ptr<Collector> collector_;
  WindowHandle window_ = kNoWindow;
  bool keyboard_ = false, mouse_ = false;
  InputState state_;
  bool firstEventPressed_ = false;
  int32_t dx_ = 0, dy_ = 0;
};

// The one set of input devices of the process.
InputDevices& TheInput();

// The clipboard's text (false and empty when it holds none), and setting it.
bool GetClipboardText(std::string& out);
void SetClipboardText(const char* text);
// The desktop's double-click time in milliseconds.
uint32_t DoubleClickTimeMs();
