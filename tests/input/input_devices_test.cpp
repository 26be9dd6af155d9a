// Polled keyboard and mouse: events put into SDL's event queue show in the
// next poll (presses, held keys, typed characters with Shift and Caps Lock,
// relative motion, wheel, buttons, the InputState the GUI reads), the
// scan-code table, and a device that was never started reporting nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input_devices.h"

namespace {

// Pushes a synthetic key event onto SDL's queue, carrying the modifier mask the real event would
// carry. The ASSERT inside a void helper only ends this helper on failure, so the calling test
// goes on and then fails on its own expectations.
void Key(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Only the button index and its state are set, with no cursor position, because the tests read
// buttons alone.
void Button(uint8_t button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Only relative motion is filled in, since the device adds up xrel and yrel over every motion
// event between two polls.
void Motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// SDL's event subsystem is started once for the whole suite. Each test gets its own freshly
// started InputDevices that reads the shared SDL queue.
class InputDevicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    ASSERT_TRUE(input_.Init(kNoWindow, false));
  }
  void TearDown() override {
    input_.Release();
    // Flushing after Release drops events that were pushed but never collected, so they can't
    // reach the next test's first poll.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Keyboard first, then mouse; each call consumes what its device gathered since the previous
  // poll.
  void Poll() {
    input_.PollKeyboard();
    input_.PollMouse();
  }
  InputDevices input_;
};

// The tests below rely on this table: A is 30, so KeyState(30, ...) reads the A key. An unknown
// scancode maps to 0.
TEST(ScanCodes, SdlKeysMapToKeyboardScanCodes) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},        {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},     {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_L, 38},        {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},     {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_LSHIFT, 42},   {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_KP_0, 82},  {SDL_SCANCODE_KP_7, 71},   {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_KP_MULTIPLY, 55},
      {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_GRAVE, 41}, {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F12, 88},   {SDL_SCANCODE_UP, 200},    {SDL_SCANCODE_LEFT, 203},    {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& [sdl, code] : cases) EXPECT_EQ(ScanCodeOfSdlScancode(sdl), code) << SDL_GetScancodeName(sdl);
}

// A is pressed and released before the poll, so it counts as pressed but is no longer down. S
// stays held and is both. A second poll with no events clears "pressed" but keeps "down", and no
// typed character is left.
TEST_F(InputDevicesTest, APressReleasedBetweenPollsIsPressedButNotDown) {
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_S, true);
  Poll();
  EXPECT_TRUE(input_.KeyState(30, InputDevices::kPressed));
  EXPECT_FALSE(input_.KeyState(30, InputDevices::kDown));
  EXPECT_TRUE(input_.KeyState(31, InputDevices::kPressed));
  EXPECT_TRUE(input_.KeyState(31, InputDevices::kDown));
  EXPECT_TRUE(input_.AnyKeyPressed());

  Poll();  // nothing new: still held, no longer pressed
  EXPECT_FALSE(input_.KeyState(31, InputDevices::kPressed));
  EXPECT_TRUE(input_.KeyState(31, InputDevices::kDown));
  EXPECT_FALSE(input_.AnyKeyPressed());
  EXPECT_EQ(input_.TypedCharacter(), -1);
}

// Shift flips the case of letters even with Caps Lock on, so A with shift and caps gives 'a'. Caps
// Lock leaves digits alone, the keypad 1 ignores Shift, and F1 types nothing (-1).
TEST_F(InputDevicesTest, TypedCharactersFollowShiftAndCapsLock) {
  struct Case {
    SDL_Scancode key;
    bool shift, caps;
    int typed;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, false, false, 'a'}, {SDL_SCANCODE_A, false, true, 'A'}, {SDL_SCANCODE_A, true, true, 'a'},
      {SDL_SCANCODE_A, true, false, 'A'},  {SDL_SCANCODE_1, false, true, '1'}, {SDL_SCANCODE_1, true, false, '!'},
      {SDL_SCANCODE_1, true, true, '!'},   {SDL_SCANCODE_KP_1, true, false, '1'}, {SDL_SCANCODE_BACKSLASH, true, false, '|'},
      {SDL_SCANCODE_SPACE, false, false, ' '}, {SDL_SCANCODE_F1, false, false, -1},
  };
  for (const Case& k : cases) {
    uint16_t mod = k.caps ? KMOD_CAPS : KMOD_NONE;
    if (k.shift) Key(SDL_SCANCODE_RSHIFT, true, mod | KMOD_RSHIFT);
    Poll();  // the Shift press is this poll's first event; the character comes next
    Key(k.key, true, mod | (k.shift ? KMOD_RSHIFT : 0));
    Poll();
    EXPECT_EQ(input_.TypedCharacter(), k.typed) << SDL_GetScancodeName(k.key) << " shift " << k.shift << " caps " << k.caps;
    // The final poll releases every key, so each case starts from a clean state.
    Key(k.key, false, mod);
    if (k.shift) Key(SDL_SCANCODE_RSHIFT, false, mod);
    Poll();
  }
}

// Nine keys pressed and released make 18 events, but the device keeps only the first 16. So q
// through i are seen and o's pair is dropped. The typed character comes from the first event, q.
TEST_F(InputDevicesTest, KeyEventsBeyondTheBufferWaitForNoOne) {
  const SDL_Scancode keys[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
                               SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O};
  for (SDL_Scancode k : keys) Key(k, true), Key(k, false);  // 18 events
  Poll();
  EXPECT_TRUE(input_.KeyState(16, InputDevices::kPressed));   // q, the first
  EXPECT_TRUE(input_.KeyState(23, InputDevices::kPressed));   // i, the 8th press (events 15 and 16)
  EXPECT_FALSE(input_.KeyState(24, InputDevices::kPressed));  // o came after the buffer was full
  EXPECT_EQ(input_.TypedCharacter(), 'q');
}

// Motion adds up per poll: x is 5 + 7 = 12 and y is -3 + 1 = -2. A wheel step of -2 reads as -240,
// so each notch counts as 120. Button index 1 is the right button.
TEST_F(InputDevicesTest, MouseMotionWheelAndButtonsSinceThePreviousPoll) {
  Motion(5, -3);
  Motion(7, 1);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  ASSERT_EQ(SDL_PushEvent(&wheel), 1);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  ASSERT_EQ(SDL_PushEvent(&button), 1);
  Poll();
  EXPECT_EQ(input_.MouseX(), 12.0f);
  EXPECT_EQ(input_.MouseY(), -2.0f);
  EXPECT_EQ(input_.MouseWheel(), -240.0f);
  EXPECT_FALSE(input_.MouseButton(0));
  EXPECT_TRUE(input_.MouseButton(1));

  button.type = SDL_MOUSEBUTTONUP;
  ASSERT_EQ(SDL_PushEvent(&button), 1);
  // Motion and wheel reset to zero on a poll that brings no such events.
  Poll();
  EXPECT_EQ(input_.MouseX(), 0.0f);
  EXPECT_EQ(input_.MouseWheel(), 0.0f);
  EXPECT_FALSE(input_.MouseButton(1));
}

// A press that arrives while the keyboard is unacquired is not kept for later. Only the press made
// after reacquiring shows up.
TEST_F(InputDevicesTest, UnacquiredKeyboardCollectsNothing) {
  input_.SetKeyboardAcquired(false);
  Key(SDL_SCANCODE_A, true);
  Poll();
  EXPECT_FALSE(input_.KeyState(30, InputDevices::kPressed));
  EXPECT_FALSE(input_.KeyState(30, InputDevices::kDown));
  input_.SetKeyboardAcquired(true);
  Key(SDL_SCANCODE_A, true);
  Poll();
  EXPECT_TRUE(input_.KeyState(30, InputDevices::kPressed));
}

// Five presses are recorded in order: LShift, A, B, LCtrl and C. Releases and the auto-repeat are
// not presses. Each press takes Shift and Ctrl from its own event's modifiers, so B's press, made
// after Shift went up, carries neither. The held state reflects the end of the queue: Shift and A
// are up, while B and Ctrl are still down.
TEST_F(InputDevicesTest, QuickShiftedPressesKeepTheirModifiersInTheGuiState) {
  // Typed faster than a frame: Shift is up again before the poll, Ctrl too.
  Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_A, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_A, false, KMOD_LSHIFT);
  Key(SDL_SCANCODE_LSHIFT, false);
  Key(SDL_SCANCODE_B, true);
  Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  Key(SDL_SCANCODE_C, true, KMOD_LCTRL);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.repeat = 1;  // auto-repeat of a held key is no new press
  repeat.key.keysym.scancode = SDL_SCANCODE_B;
  ASSERT_EQ(SDL_PushEvent(&repeat), 1);
  InputState state;
  input_.Poll(state);
  ASSERT_EQ(state.pressCount, 5);
  // 48 is the third press in the pushed sequence, B's.
  const uint8_t presses[] = {kKeyLeftShift, kKeyA, 48, kKeyLeftCtrl, kKeyC};
  const bool shift[] = {true, true, false, false, false};  // a modifier's own press carries it
  const bool ctrl[] = {false, false, false, true, true};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(state.presses[i], presses[i]) << i;
    EXPECT_EQ(state.pressShift[i], shift[i]) << i;
    EXPECT_EQ(state.pressCtrl[i], ctrl[i]) << i;
  }
  EXPECT_FALSE(state.held[kKeyLeftShift]);
  EXPECT_FALSE(state.held[kKeyA]);
  EXPECT_TRUE(state.held[48]);
  EXPECT_TRUE(state.CtrlHeld());
}

// The left button goes down and up within one poll, yet it still reads as down for that poll.
// Index 2 is the middle button.
TEST_F(InputDevicesTest, AClickWithinOneFrameIsDownForOnePoll) {
  InputState state;
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_MIDDLE, true);
  input_.Poll(state);
  EXPECT_TRUE(state.buttons[0]);
  EXPECT_FALSE(state.buttons[1]);
  EXPECT_TRUE(state.buttons[2]);
  EXPECT_TRUE(input_.MouseButton(0));
  input_.Poll(state);
  EXPECT_FALSE(state.buttons[0]);  // released before the previous poll
  EXPECT_TRUE(state.buttons[2]);   // still held
}

// A character is typed only when the poll's first key event is a press. Here the poll opens with
// A's release, so S's press types nothing, though it still counts as pressed.
TEST_F(InputDevicesTest, TypedCharacterNeedsAPressAsTheFirstEvent) {
  Key(SDL_SCANCODE_A, true);
  Poll();
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_S, true);
  Poll();
  EXPECT_TRUE(input_.KeyState(31, InputDevices::kPressed));
  EXPECT_EQ(input_.TypedCharacter(), -1);  // the poll opens with a release
}

// After Release the device holds no key or mouse state and gathers nothing. S, pushed meanwhile,
// is not seen after the new Init either.
TEST_F(InputDevicesTest, ReleaseForgetsEverythingAndInitStartsAfresh) {
  Key(SDL_SCANCODE_A, true);
  Motion(3, 4);
  Poll();
  ASSERT_TRUE(input_.KeyState(30, InputDevices::kDown));
  input_.Release();
  Key(SDL_SCANCODE_S, true);  // nobody collects
  EXPECT_FALSE(input_.KeyState(30, InputDevices::kDown));
  EXPECT_EQ(input_.MouseX(), 0.0f);
  ASSERT_TRUE(input_.Init(kNoWindow, false));
  Poll();
  EXPECT_FALSE(input_.KeyState(31, InputDevices::kPressed));
  EXPECT_FALSE(input_.KeyState(30, InputDevices::kDown));
}

// TheInput always returns the same instance. Both started instances see the Q press once each. The
// shared instance is released at the end so it stays off in later tests.
TEST_F(InputDevicesTest, TwoStartedInstancesEachSeeEveryEvent) {
  EXPECT_EQ(&TheInput(), &TheInput());
  ASSERT_TRUE(TheInput().Init(kNoWindow, false));
  Key(SDL_SCANCODE_Q, true);  // both watches see it, each once
  Poll();
  TheInput().PollKeyboard();
  EXPECT_TRUE(input_.KeyState(16, InputDevices::kPressed));
  EXPECT_TRUE(TheInput().KeyState(16, InputDevices::kPressed));
  TheInput().Release();
}

// A device that was never started can be polled without effect and reports no keys, no character,
// no motion and no buttons.
TEST(InputDevicesWithoutInit, ReportNothing) {
  InputDevices input;
  input.PollKeyboard();
  input.PollMouse();
  EXPECT_FALSE(input.KeyState(30, InputDevices::kDown));
  EXPECT_FALSE(input.AnyKeyPressed());
  EXPECT_EQ(input.TypedCharacter(), -1);
  EXPECT_EQ(input.MouseX(), 0.0f);
  EXPECT_FALSE(input.MouseButton(0));
}

}  // namespace
