// SIGTERM and SIGINT as the window layer delivers them to the saver's loop:
// the main window's close when there is one, a quit when there is none, once.
// Runs on SDL's offscreen driver; the signals are raised in this process.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <vector>

#include "platform/window_system.h"

namespace {

// Every message pending now (creation and paint messages come first).
std::vector<WindowMsg> Drain() {
  std::vector<WindowMsg> all;
  WindowMsg msg;
  while (PeekAppMessage(msg)) all.push_back(msg);
  return all;
}

int Count(const std::vector<WindowMsg>& msgs, uint32_t message, WindowHandle window) {
  int n = 0;
  for (const WindowMsg& m : msgs)
    if (m.message == message && m.window == window) ++n;
  return n;
}

TEST(StopSignals, WithoutAWindowTheLoopIsToldToQuit) {
  InstallStopSignalHandlers();
  EXPECT_EQ(StopSignalReceived(), 0);
  raise(SIGTERM);
  EXPECT_EQ(StopSignalReceived(), SIGTERM);
  std::vector<WindowMsg> msgs = Drain();
  EXPECT_EQ(Count(msgs, kMsgQuit, kNoWindow), 1);
  EXPECT_TRUE(Drain().empty()) << "one signal, one request";
}

TEST(StopSignals, TheMainWindowIsClosedNotItsOwnedWindows) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(VideoInit());
  WindowDesc desc;
  desc.width = 64, desc.height = 48;
  WindowHandle main = CreateAppWindow(desc, nullptr);
  ASSERT_NE(main, kNoWindow);
  desc.owner = main;
  WindowHandle owned = CreateAppWindow(desc, nullptr);
  ASSERT_NE(owned, kNoWindow);
  Drain();

  InstallStopSignalHandlers();
  raise(SIGINT);
  std::vector<WindowMsg> msgs = Drain();
  EXPECT_EQ(Count(msgs, kMsgClose, main), 1);
  EXPECT_EQ(Count(msgs, kMsgClose, owned), 0);
  EXPECT_EQ(Count(msgs, kMsgQuit, kNoWindow), 0);
  // A wait after the request does not hold the loop: the close is already queued.
  WaitForAppEvent(10);
  VideoShutdown();
}

}  // namespace
