// The window procedure's table: what each message does in each mode.
#include <gtest/gtest.h>

#include "app/window_proc.h"

namespace {

using A = WindowAction;
// Short names for the three modes the table covers; the hosted-window mode is checked on its own
// further down, because there nearly every message is passed on.
constexpr SaverMode kPv = SaverMode::kPreview;
constexpr SaverMode kFs = SaverMode::kFullScreen;
constexpr SaverMode kTs = SaverMode::kTest;

// One table row. Depending on the message, wParam holds a key code, mouse-button flags, a system
// command, a timer id or a power event; the space entries show 0x20 ending a mode as a button
// message's wParam as well as a key.
struct Case {
  SaverMode mode;
  uint32_t message;
  uintptr_t wParam;
  A expected;
};

// Full-screen ends on any key or button, while test mode ends only on the space bar. System
// commands end only full-screen, and only the four listed codes with no extra bits, so kScClose |
// 1 passes on. Suspend ends both full-screen and test.
TEST(WindowProc, Table) {
  const Case cases[] = {
      {kPv, kMsgCreate, 0, A::kLoadPreview},
      {kFs, kMsgCreate, 0, A::kPassOn},
      {kTs, kMsgCreate, 0, A::kPassOn},
      {kFs, kMsgDestroy, 0, A::kQuit},
      {kTs, kMsgClose, 0, A::kQuit},
      {kPv, kMsgClose, 0, A::kQuit},
      {kPv, kMsgPaint, 0, A::kPaintPreview},
      {kFs, kMsgPaint, 0, A::kPassOn},
      {kTs, kMsgActivateApp, 0, A::kPassOn},
      {kFs, kMsgActivateApp, 0, A::kEnd},
      {kPv, kMsgActivateApp, 0, A::kEnd},
      {kFs, kMsgActivateApp, 1, A::kPassOn},
      {kFs, kMsgSetCursor, 0, A::kReturn1},
      {kTs, kMsgSetCursor, 0, A::kPassOn},
      {kPv, kMsgSetCursor, 0, A::kPassOn},
      // Keys and buttons: the space bar (or 0x20 in a button message) ends every mode.
      {kTs, kMsgKeyDown, kVkSpace, A::kEnd},
      {kPv, kMsgKeyDown, kVkSpace, A::kEnd},
      {kTs, kMsgLButtonDown, 0x20, A::kEnd},
      {kTs, kMsgKeyDown, 'A', A::kPassOn},
      {kTs, kMsgKeyDown, kVkEscape, A::kPassOn},
      {kTs, kMsgLButtonDown, kMkLButton, A::kPassOn},
      {kTs, kMsgRButtonDown, kMkRButton, A::kPassOn},
      {kTs, kMsgMButtonDown, kMkMButton, A::kPassOn},
      {kFs, kMsgKeyDown, 'A', A::kEnd},
      {kFs, kMsgLButtonDown, kMkLButton, A::kEnd},
      {kFs, kMsgRButtonDown, kMkRButton, A::kEnd},
      {kFs, kMsgMButtonDown, kMkMButton, A::kEnd},
      {kPv, kMsgKeyDown, 'A', A::kEnd},
      {kPv, kMsgRButtonDown, kMkRButton, A::kEnd},
      {kFs, kMsgSysKeyDown, 'A', A::kPassOn},
      // System commands end only the full-screen saver, and only these four.
      {kFs, kMsgSysCommand, kScClose, A::kEnd},
      {kFs, kMsgSysCommand, kScNextWindow, A::kEnd},
      {kFs, kMsgSysCommand, kScPrevWindow, A::kEnd},
      {kFs, kMsgSysCommand, kScScreenSave, A::kEnd},
      {kFs, kMsgSysCommand, 0xF020 /* minimise */, A::kPassOn},
      {kFs, kMsgSysCommand, kScClose | 1, A::kPassOn},
      {kTs, kMsgSysCommand, kScClose, A::kPassOn},
      {kPv, kMsgSysCommand, kScScreenSave, A::kPassOn},
      {kFs, kMsgTimer, 3, A::kPassOn},
      {kFs, kMsgPowerBroadcast, kPbtApmSuspend, A::kEnd},
      {kTs, kMsgPowerBroadcast, kPbtApmSuspend, A::kEnd},
      {kFs, kMsgPowerBroadcast, 7, A::kPassOn},
      {kFs, 0x0400, 0, A::kPassOn},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh default state, so the mouse-move countdown and frame counter from one
    // row cannot reach the next, and every mouse-move row would see the full allowance.
    WindowProcState state;
    state.mode = c.mode;
    // The mode is printed as an int and the message and wParam in hex, so a failing row can be
    // matched to its table line.
    EXPECT_EQ(DecideWindowMessage(state, c.message, c.wParam), c.expected)
        << "mode " << static_cast<int>(c.mode) << " message 0x" << std::hex << c.message
        << " wParam 0x" << c.wParam;
  }
}

// In a host's window the host owns input: nothing but the window's end (or a
// close, which a stop signal becomes) ends the saver.
TEST(WindowProc, HostedWindowEndsOnlyWithItsWindow) {
  // These are {message, wParam} pairs. They include inputs that end other modes (space, SC_CLOSE,
  // SC_SCREENSAVE, suspend) to show that the hosted mode passes every one of them on.
  const uint32_t passed[][2] = {
      {kMsgCreate, 0},         {kMsgPaint, 0},           {kMsgActivateApp, 0},  {kMsgSetCursor, 0},
      {kMsgKeyDown, kVkSpace}, {kMsgKeyDown, 'A'},       {kMsgLButtonDown, 0},  {kMsgRButtonDown, 0},
      {kMsgMButtonDown, 0},    {kMsgSysCommand, kScClose}, {kMsgSysCommand, kScScreenSave},
      {kMsgPowerBroadcast, kPbtApmSuspend}, {kMsgTimer, 3}};
  for (const auto& m : passed) {
    WindowProcState state;
    state.mode = SaverMode::kHostedWindow;
    EXPECT_EQ(DecideWindowMessage(state, m[0], m[1]), A::kPassOn) << std::hex << m[0] << " " << m[1];
  }
  WindowProcState state;
  state.mode = SaverMode::kHostedWindow;
  // One hundred moves on one state is more than the 66 that end full-screen and test mode below,
  // yet each one still passes on.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(DecideWindowMessage(state, kMsgMouseMove, 0), A::kPassOn);
  // The frame timer keeps working in this mode: the counter of 24 is published as framesPerSecond.
  state.frameCounter = 24;
  EXPECT_EQ(DecideWindowMessage(state, kMsgTimer, kFrameTimerId), A::kPassOn);
  EXPECT_EQ(state.framesPerSecond, 24);
  EXPECT_EQ(DecideWindowMessage(state, kMsgDestroy, 0), A::kQuit);
  EXPECT_EQ(DecideWindowMessage(state, kMsgClose, 0), A::kQuit);
}

TEST(WindowProc, SuspendPassesOnWhenAPasswordVerifierIsLoaded) {
  WindowProcState state;
  state.passwordVerifierLoaded = true;
  EXPECT_EQ(DecideWindowMessage(state, kMsgPowerBroadcast, kPbtApmSuspend), A::kPassOn);
}

// The default state ends on mouse moves. Moves 1 to 65 pass on, the 66th ends, and because the
// countdown is not restored, every later move ends too.
TEST(WindowProc, TheSixtySixthMouseMoveEnds) {
  for (SaverMode mode : {kFs, kTs}) {
    WindowProcState state;
    state.mode = mode;
    for (int i = 1; i <= 65; ++i)
      ASSERT_EQ(DecideWindowMessage(state, kMsgMouseMove, 0), A::kPassOn) << "move " << i;
    EXPECT_EQ(DecideWindowMessage(state, kMsgMouseMove, 0), A::kEnd);
    EXPECT_EQ(DecideWindowMessage(state, kMsgMouseMove, 0), A::kEnd);  // never reset
  }
}

TEST(WindowProc, MouseMovesNeverEndWithoutTheSettingOrInPreview) {
  // A state with exitOnMouseMove off never decrements its countdown, so after 1000 moves it still
  // holds kMouseMoveAllowance.
  WindowProcState off;
  off.exitOnMouseMove = false;
  WindowProcState preview;
  preview.mode = kPv;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(DecideWindowMessage(off, kMsgMouseMove, 0), A::kPassOn);
    ASSERT_EQ(DecideWindowMessage(preview, kMsgMouseMove, 0), A::kPassOn);
  }
  EXPECT_EQ(off.mouseMoveCountdown, kMouseMoveAllowance);
}

// Only the timer whose id is kFrameTimerId copies frameCounter into framesPerSecond and zeroes the
// counter: 57 becomes the published rate and the count restarts at 0. A timer with any other id
// leaves both fields as they were.
TEST(WindowProc, FrameTimerPublishesTheCountOfTheLastSecond) {
  WindowProcState state;
  state.frameCounter = 57;
  EXPECT_EQ(DecideWindowMessage(state, kMsgTimer, kFrameTimerId), A::kPassOn);
  EXPECT_EQ(state.framesPerSecond, 57);
  EXPECT_EQ(state.frameCounter, 0);
  state.frameCounter = 12;
  DecideWindowMessage(state, kMsgTimer, kFrameTimerId + 1);  // another timer: no change
  EXPECT_EQ(state.framesPerSecond, 57);
  EXPECT_EQ(state.frameCounter, 12);
}

}  // namespace
