// The messages the window layer delivers to the saver's window procedure, and
// their parameters. Numeric values follow the classic window-message numbers so
// that traces read familiarly; nothing depends on them beyond equality.
#pragma once

#include <cstdint>

using WindowHandle = uint32_t;  // 0 = no window
constexpr WindowHandle kNoWindow = 0;

enum WindowMessage : uint32_t {
  kMsgCreate = 0x0001,
  kMsgDestroy = 0x0002,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgActivateApp = 0x001C,  // wParam 0: the program lost activation, 1: gained it
  kMsgSetCursor = 0x0020,
  kMsgKeyDown = 0x0100,      // wParam: virtual key code (0x20 = space bar)
  kMsgSysKeyDown = 0x0104,   // keys pressed with Alt held, and F10
  kMsgSysCommand = 0x0112,   // wParam: one of the kSc* commands
  kMsgTimer = 0x0113,        // wParam: timer id
  kMsgMouseMove = 0x0200,    // wParam: button flags, lParam: x | y << 16
  kMsgLButtonDown = 0x0201,  // wParam: button flags (kMk*)
  kMsgRButtonDown = 0x0204,
  kMsgMButtonDown = 0x0207,
  kMsgPowerBroadcast = 0x0218,  // wParam: kPbt* event
};

// System commands.
constexpr uintptr_t kScNextWindow = 0xF040;
constexpr uintptr_t kScPrevWindow = 0xF050;
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScScreenSave = 0xF140;

// Power events.
constexpr uintptr_t kPbtApmSuspend = 0x0004;

// Button and modifier flags carried in mouse messages.
constexpr uintptr_t kMkLButton = 0x0001;
constexpr uintptr_t kMkRButton = 0x0002;
constexpr uintptr_t kMkShift = 0x0004;
constexpr uintptr_t kMkControl = 0x0008;
constexpr uintptr_t kMkMButton = 0x0010;
constexpr uintptr_t kMkXButton1 = 0x0020;
constexpr uintptr_t kMkXButton2 = 0x0040;

// Virtual key codes the program looks at.
constexpr uintptr_t kVkSpace = 0x20;
constexpr uintptr_t kVkEscape = 0x1B;

struct WindowMsg {
  WindowHandle window = kNoWindow;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};
