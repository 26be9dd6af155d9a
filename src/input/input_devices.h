// Polled keyboard and mouse for the parts that ask for input every frame (the
// widget toolkit, the editor, interactive nodes): buffered key presses per
// poll, held keys by scan code, mouse motion, wheel and buttons, and the typed
// character of a press. The saver itself never initialises it and ends on
// window messages instead. Reads platform/input_source.h.
#pragma once

#include <cstdint>

#include "platform/input_source.h"
#include "platform/window_messages.h"

class InputDevices {
 public:
  static constexpr int kBufferSize = kInputKeyBufferSize;
  static constexpr int kPressed = 1;  // KeyState mode: pressed since the previous poll
  static constexpr int kDown = 2;     // KeyState mode: down at the poll

  ~InputDevices() { Release(); }

  // Starts both devices for the window; false (with an error box) when the
  // input source cannot start, and every query then reports nothing.
  bool Init(WindowHandle window, bool exclusiveMouse);
  void Release();
  void SetKeyboardAcquired(bool acquired);
  void SetMouseAcquired(bool acquired);

  void PollKeyboard();
  void PollMouse();

  float MouseX() const { return mouse_ ? static_cast<float>(mouseX_) : 0.0f; }
  float MouseY() const { return mouse_ ? static_cast<float>(mouseY_) : 0.0f; }
  float MouseWheel() const { return mouse_ ? static_cast<float>(wheel_) : 0.0f; }
  bool MouseButton(int i) const { return mouse_ && i >= 0 && i < 4 && buttons_[i] != 0; }
  bool KeyState(int scanCode, int mode) const;
  bool AnyKeyPressed() const;
  // The character of this poll's first buffered event when it is a press of a
  // key with one, after Shift and (for letters) Caps Lock; -1 otherwise.
  int TypedCharacter() const;

 private:
  bool keyboard_ = false, mouse_ = false;
  RawKeyEvent events_[kBufferSize];
  int eventCount_ = 0;
  uint8_t keys_[256] = {};
  bool capsLock_ = false;
  int32_t mouseX_ = 0, mouseY_ = 0, wheel_ = 0;
  uint8_t buttons_[4] = {};
};

// The one set of input devices of the process.
InputDevices& TheInput();
