// Polled keyboard and mouse input in DirectInput scan codes: the state one
// poll delivers (buffered key presses, held keys, pointer, buttons, wheel),
// the typed-character table, the SDL poller that fills it for a window, and
// the clipboard's text. Only input_devices.cpp includes SDL.
#pragma once

#include <cstdint>
#include <string>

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

// SDL keyboard and mouse of the program's windows, polled once per frame.
// Presses are collected between polls as they arrive (auto-repeat ignored),
// so a key pressed and released within one frame is still seen pressed, and
// a mouse button clicked within one frame is seen down at that poll.
class InputDevices {
 public:
  InputDevices();
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Starts collecting; the window (a handle of window_system.h) gives the pointer's frame.
  bool Init(uint32_t window);
  // Fills state with everything since the previous poll.
  void Poll(InputState& state);

 private:
  struct Impl;
  Impl* impl_;
};

// The clipboard's text (false and empty when it holds none), and setting it.
bool GetClipboardText(std::string& out);
void SetClipboardText(const char* text);
// The desktop's double-click time in milliseconds.
uint32_t DoubleClickTimeMs();
