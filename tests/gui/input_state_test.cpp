// The polled input state in scan codes: pressed versus held keys, and the
// typed-character table with Caps Lock and Shift.
#include <gtest/gtest.h>

#include "platform/input_devices.h"

namespace {
TEST(InputStateTest, APressBetweenTwoPollsIsPressedButNotHeld) {
  InputState in;
  in.Press(kKeyEnter);
  in.held[kKeyEnter] = false;  // released again before the poll
  EXPECT_TRUE(in.KeyState(kKeyEnter, 1));
  EXPECT_FALSE(in.KeyState(kKeyEnter, 2));
  EXPECT_TRUE(in.AnyKeyPressed());
  in.ClearPresses();
  in.held[kKeyEnter] = true;  // held over into the next poll: down, no new press
  EXPECT_FALSE(in.KeyState(kKeyEnter, 1));
  EXPECT_TRUE(in.KeyState(kKeyEnter, 2));
  EXPECT_FALSE(in.AnyKeyPressed());
  EXPECT_FALSE(in.KeyState(300, 2));
}

TEST(InputStateTest, LettersFollowCapsLockAndShiftOtherKeysOnlyShift) {
  struct Case {
    uint8_t key;
    bool caps, shift;
    int typed;
  } cases[] = {
      {30, true, false, 'A'}, {30, true, true, 'a'}, {30, false, true, 'A'}, {30, false, false, 'a'},
      {2, true, false, '1'},  {2, false, false, '1'}, {2, false, true, '!'}, {2, true, true, '!'},
      {57, false, true, ' '}, {82, false, true, '0'}, {kKeyEnter, false, false, -1},
  };
  for (const Case& c : cases) {
    InputState in;
    in.capsLock = c.caps;
    in.held[kKeyLeftShift] = c.shift;
    in.Press(c.key);
    in.held[kKeyLeftShift] = false;  // Shift let go before the poll: the press remembers it
    EXPECT_EQ(TypedCharacter(in), c.typed) << int(c.key) << " caps " << c.caps << " shift " << c.shift;
  }
  InputState none;
  EXPECT_EQ(TypedCharacter(none), -1);
}

TEST(InputStateTest, APollKeepsAtMostSixteenPresses) {
  InputState in;
  for (int i = 0; i < 20; ++i) in.Press(uint8_t(16 + i));
  EXPECT_EQ(in.pressCount, InputState::kMaxPresses);
  EXPECT_TRUE(in.KeyState(16 + 15, 1));
  EXPECT_FALSE(in.KeyState(16 + 16, 1));
  EXPECT_TRUE(in.KeyState(16 + 19, 2));  // still marked down
}
}  // namespace
