// Keyboard and mouse for polled input, over SDL2: every key and mouse event is
// seen as it enters SDL's event queue (whoever takes it off afterwards) and
// collected until the next poll: key presses and releases in the classic
// keyboard scan codes (set 1, as DirectInput numbers them), the held keys,
// relative mouse motion, the wheel and the buttons.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

struct RawKeyEvent {
  uint8_t scanCode = 0;
  bool pressed = false;
  uint32_t time = 0;      // milliseconds, as TimeGetTime
  uint32_t sequence = 0;  // counts every key event since the source opened
};

// How many key events wait between two polls; later ones are lost until the
// next poll, as with a full device buffer.
constexpr int kInputKeyBufferSize = 16;

// Starts collecting; false when SDL's events are not running. An exclusive
// mouse is captured in relative mode (no cursor, unbounded motion).
bool InputSourceOpen(WindowHandle window, bool exclusiveMouse);
void InputSourceClose();
// While not acquired a device collects nothing and reports nothing held.
void InputSourceAcquireKeyboard(bool acquired);
void InputSourceAcquireMouse(bool acquired);

// The key events since the last call, oldest first; their count.
int InputSourceTakeKeyEvents(RawKeyEvent* out, int max);
// 256 entries by scan code, bit 7 set while the key is down.
void InputSourceKeyState(uint8_t out[256]);
bool InputSourceCapsLock();
// Motion and wheel since the last call (wheel: 120 a notch); buttons left,
// right, middle, fourth: 0x80 while down.
void InputSourceTakeMouse(int32_t& dx, int32_t& dy, int32_t& wheel, uint8_t buttons[4]);

// The scan code of an SDL scancode, 0 for keys without one.
uint8_t ScanCodeOfSdlScancode(int sdlScancode);
