// Polled keyboard and mouse (see input_devices.h), with the typed-character
// table in scan codes.
#include "input/input_devices.h"

#include "platform/message_box.h"

namespace {

// One table row: a key's scan code and the character it types without and with Shift.
struct CharacterKey {
  uint8_t scanCode;
  char normal, shifted;
};

// TypedCharacter searches this table from the top, and the first row with a matching scan code
// wins. Keypad rows type the same character with or without Shift.
constexpr CharacterKey kCharacters[] = {
    // Numeric keypad.
    {82, '0', '0'}, {79, '1', '1'}, {80, '2', '2'}, {81, '3', '3'}, {75, '4', '4'},
    {76, '5', '5'}, {77, '6', '6'}, {71, '7', '7'}, {72, '8', '8'}, {73, '9', '9'},
    {74, '-', '-'}, {78, '+', '+'}, {55, '*', '*'}, {181, '/', '/'}, {83, '.', '.'},
    // Top row.
    {11, '0', ')'}, {2, '1', '!'}, {3, '2', '"'}, {4, '3', '#'}, {5, '4', '$'},
    {6, '5', '%'}, {7, '6', '^'}, {8, '7', '&'}, {9, '8', '*'}, {10, '9', '('},
    {12, '-', '_'}, {13, '=', '+'},
    // Letters.
    {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'}, {20, 't', 'T'},
    {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'}, {24, 'o', 'O'}, {25, 'p', 'P'},
    {30, 'a', 'A'}, {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'}, {34, 'g', 'G'},
    {35, 'h', 'H'}, {36, 'j', 'J'}, {37, 'k', 'K'}, {38, 'l', 'L'},
    {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'}, {47, 'v', 'V'}, {48, 'b', 'B'},
    {49, 'n', 'N'}, {50, 'm', 'M'},
    // Punctuation and space.
    {39, ';', ':'}, {40, '\'', '"'}, {43, '\\', '|'}, {53, '/', '?'}, {57, ' ', ' '},
    {26, '[', '{'}, {27, ']', '}'}, {51, ',', '<'}, {52, '.', '>'}, {41, '`', '~'},
};
// Pins the row count at compile time. Adding or dropping a row stops the build until this count is
// changed as well.
static_assert(sizeof(kCharacters) / sizeof(kCharacters[0]) == 63);

constexpr uint8_t kLeftShift = 42, kRightShift = 54;

// Only lowercase ASCII counts, because the normal column holds letters in lower case. Caps Lock is
// applied only to these keys.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// A function-local static, built on the first call. Its destructor runs Release at process exit.
InputDevices& TheInput() {
  static InputDevices input;
  return input;
}

bool InputDevices::Init(WindowHandle window, bool exclusiveMouse) {
  if (!InputSourceOpen(window, exclusiveMouse)) {
    ShowMessageBox("DirectInput Error", "DirectInput Create error", MessageBoxKind::kError);
    return false;
  }
  // Every query tests one of these flags. After a failed Init they stay false, so queries give
  // false, 0 or -1.
  keyboard_ = mouse_ = true;
  return true;
}

void InputDevices::Release() {
  // A second Release, or the destructor after an explicit Release, does nothing.
  if (!keyboard_ && !mouse_) return;
  InputSourceClose();
  keyboard_ = mouse_ = false;
  // Dropping the buffered events means kPressed queries made after release see no presses.
  eventCount_ = 0;
}

void InputDevices::SetKeyboardAcquired(bool acquired) {
  if (keyboard_) InputSourceAcquireKeyboard(acquired);
}

void InputDevices::SetMouseAcquired(bool acquired) {
  if (mouse_) InputSourceAcquireMouse(acquired);
}

void InputDevices::PollKeyboard() {
  if (!keyboard_) return;
  // This replaces the previous poll's events, so kPressed and AnyKeyPressed only see presses from
  // the latest poll.
  eventCount_ = InputSourceTakeKeyEvents(events_, kBufferSize);
  InputSourceKeyState(keys_);
  capsLock_ = InputSourceCapsLock();
}

void InputDevices::PollMouse() {
  if (mouse_) InputSourceTakeMouse(mouseX_, mouseY_, wheel_, buttons_);
}

bool InputDevices::KeyState(int scanCode, int mode) const {
  if (!keyboard_ || scanCode < 0 || scanCode > 255) return false;
  if (mode == kPressed) {
    for (int i = 0; i < eventCount_; ++i)
      if (events_[i].scanCode == scanCode && events_[i].pressed) return true;
    return false;
  }
  // A key counts as held when the high bit of its state byte is set.
  if (mode == kDown) return (keys_[scanCode] & 0x80) != 0;
  return false;
}

bool InputDevices::AnyKeyPressed() const {
  if (!keyboard_) return false;
  for (int i = 0; i < eventCount_; ++i)
    if (events_[i].pressed && events_[i].scanCode != 0) return true;
  return false;
}

int InputDevices::TypedCharacter() const {
  // Only the first buffered event is examined. A second key pressed within the same poll gives no
  // character.
  if (!keyboard_ || eventCount_ == 0 || !events_[0].pressed) return -1;
  bool shift = (keys_[kLeftShift] & 0x80) != 0 || (keys_[kRightShift] & 0x80) != 0;
  for (const CharacterKey& k : kCharacters) {
    if (k.scanCode != events_[0].scanCode) continue;
    // For letters, Caps Lock inverts Shift: Shift with Caps Lock on gives 'a', and either one
    // alone gives 'A'. Other keys follow Shift only.
    bool upper = IsLetter(k.normal) ? shift != capsLock_ : shift;
    // The cast through unsigned char keeps a character with its top bit set from coming out
    // negative and being read as -1.
    return static_cast<unsigned char>(upper ? k.shifted : k.normal);
  }
  return -1;
}
