// The saver on a real X server (run under Xvfb): a second start exits at once
// while the first runs, the window manager's close and SIGTERM end a run,
// /p paints the preview picture into another program's window, refuses an id
// that names no window, and ends on stop signals and with its host's window;
// a screensaver host's window is drawn into as the host's contract says;
// nothing is drawn while the display's power is off.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"
#include "platform/window_system.h"
#include "saver_process.h"

namespace {

class SaverOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    setenv("XDG_RUNTIME_DIR", folder_.path.c_str(), 1);
  }
  std::vector<std::string> Env(std::vector<std::string> extra = {}) {
    std::vector<std::string> env = {"KETRA3D_NO_MESSAGE_BOX=1", "XDG_RUNTIME_DIR=" + folder_.path,
                                    "XDG_CONFIG_HOME=" + folder_.path + "/config", "SDL_VIDEODRIVER=x11"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }
  bool WaitForWindowLock(double seconds) {
    for (int i = 0; i < seconds * 50; ++i) {
      if (InstanceLock::IsHeldElsewhere("Ketra 3D Saver")) return true;
      usleep(20000);
    }
    return false;
  }
  // Starts the saver and waits for its window to appear on the X server.
  uint64_t StartAndFind(SaverProcess& saver, const std::vector<std::string>& args) {
    if (!saver.Start(args, Env())) return 0;
    for (int i = 0; i < 200; ++i) {
      uint64_t window = FindX11WindowByName("Ketra 3D Saver");
      if (window != 0) {
        usleep(1500000);  // past device set-up, into the loop
        return window;
      }
      usleep(50000);
    }
    return 0;
  }
  // Waits until the preview picture shows in the parent (its top-left quarter
  // is red): the saver is then in its loop.
  bool WaitForPreviewPicture(uint64_t parent, double seconds) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    for (int i = 0; i < seconds * 10; ++i) {
      if (CaptureX11Window(parent, pixels, width, height) && width > 20 && height > 20 &&
          pixels[static_cast<size_t>(10) * width + 10] == 0xFFC82828u)
        return true;
      usleep(100000);
    }
    return false;
  }
  TempFolder folder_{"ketra_saver"};
};

TEST_F(SaverOnX11, SecondStartExitsAtOnceWhileTheFirstRuns) {
  std::string shot = folder_.path + "/first.png";
  SaverProcess first;
  ASSERT_TRUE(first.Start({"/t"}, Env({"KETRA3D_SCREENSHOT=" + shot})));
  ASSERT_TRUE(WaitForWindowLock(20));
  usleep(4000000);  // past start-up and a few frames, also on a busy machine

  SaverProcess second;
  ASSERT_TRUE(second.Start({"/t"}, Env({"KETRA3D_STATS=1"})));
  EXPECT_EQ(second.Wait(10), 0);
  EXPECT_NE(second.Output().find("frames: 0\n"), std::string::npos);

  // SIGTERM closes the first like its close button: a normal exit, with the
  // last frame written on the way out.
  kill(first.pid, SIGTERM);
  EXPECT_EQ(first.Wait(20), 0);
  EXPECT_EQ(access(shot.c_str(), F_OK), 0);
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere("Ketra 3D Saver"));
}

TEST_F(SaverOnX11, PreviewPaintsThePictureIntoTheGivenWindow) {
  uint64_t parent = CreateForeignX11Window(320, 240);
  ASSERT_NE(parent, 0u);
  SaverProcess saver;
  ASSERT_TRUE(saver.Start({"/p", std::to_string(parent)}, Env()));
  // The picture's quarters (see tools/content/make_pictures.h), stretched over the window.
  const uint32_t quarters[4] = {0xFFC82828, 0xFF28A03C, 0xFF2846C8, 0xFFDCBE28};
  const int probe[4][2] = {{60, 50}, {260, 50}, {60, 190}, {260, 190}};
  bool painted = false;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  for (int attempt = 0; attempt < 100 && !painted; ++attempt) {
    usleep(100000);
    ASSERT_TRUE(CaptureX11Window(parent, pixels, width, height));
    painted = true;
    for (int q = 0; q < 4; ++q)
      if (pixels[static_cast<size_t>(probe[q][1]) * width + probe[q][0]] != quarters[q]) painted = false;
  }
  EXPECT_TRUE(painted) << std::hex << "top-left 0x" << pixels[50 * width + 60];
  kill(saver.pid, SIGTERM);
  EXPECT_EQ(saver.Wait(20), 0);
  DestroyForeignX11Window(parent);
}

TEST_F(SaverOnX11, FullScreenEndsOnAKey) {
  SaverProcess saver;
  uint64_t window = StartAndFind(saver, {"/s"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(SendX11Key(window, "a"));
  EXPECT_EQ(saver.Wait(10), 0);
}

TEST_F(SaverOnX11, FullScreenEndsOnAMouseButton) {
  SaverProcess saver;
  uint64_t window = StartAndFind(saver, {"/s"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(SendX11Button(window, 3, 10, 10));
  EXPECT_EQ(saver.Wait(10), 0);
}

TEST_F(SaverOnX11, FullScreenEndsOnMouseMovementButNotOnAFewStrayMoves) {
  // The count itself (the 66th move ends) is in the window procedure's table;
  // here the X server may add a move of its own when the window appears.
  SaverProcess saver;
  uint64_t window = StartAndFind(saver, {"/s"});
  ASSERT_NE(window, 0u);
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(SendX11Motion(window, 10 + i, 20));
    usleep(5000);
  }
  usleep(500000);
  EXPECT_EQ(waitpid(saver.pid, nullptr, WNOHANG), 0) << "60 moves ended the saver";
  int ended = -1;
  for (int i = 0; i < 8 && ended != 0; ++i) {
    ASSERT_TRUE(SendX11Motion(window, 200 + i, 200));
    usleep(200000);
    int status = 0;
    if (waitpid(saver.pid, &status, WNOHANG) == saver.pid) {
      ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      saver.pid = -1;
    }
  }
  EXPECT_EQ(ended, 0) << "68 moves did not end the saver normally";
}

TEST_F(SaverOnX11, TestWindowIgnoresOtherKeysAndEndsOnTheSpaceBar) {
  SaverProcess saver;
  uint64_t window = StartAndFind(saver, {"/t"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(SendX11Key(window, "a"));
  ASSERT_TRUE(SendX11Key(window, "Escape"));
  ASSERT_TRUE(SendX11Button(window, 1, 10, 10));
  usleep(700000);
  EXPECT_EQ(waitpid(saver.pid, nullptr, WNOHANG), 0) << "a key other than the space bar ended the test run";
  ASSERT_TRUE(SendX11Key(window, "space"));
  EXPECT_EQ(saver.Wait(10), 0);
}

TEST_F(SaverOnX11, PreviewOfAWindowThatDoesNotExistEndsWithAnError) {
  uint64_t gone = CreateForeignX11Window(64, 64);
  ASSERT_NE(gone, 0u);
  DestroyForeignX11Window(gone);
  uint64_t alive = CreateForeignX11Window(64, 64);
  ASSERT_NE(alive, 0u);
  const uint64_t ids[] = {
      gone,
      alive + (uint64_t{1} << 32),  // would name the live window once cut to the 32 bits X carries
  };
  for (uint64_t id : ids) {
    SaverProcess saver;
    saver.captureErrors = true;
    ASSERT_TRUE(saver.Start({"/p", std::to_string(id)}, Env()));
    EXPECT_EQ(saver.Wait(20), 1) << id;
    std::string errors = saver.ErrorOutput();
    EXPECT_EQ(errors, "ketra3d-saver: /p " + std::to_string(id) + ": there is no X11 window with that id\n");
  }
  DestroyForeignX11Window(alive);
}

// The preview does nothing between messages: it waits without spending the
// processor, and SIGTERM (a host moving on) or SIGINT end it normally.
TEST_F(SaverOnX11, PreviewWaitsAndEndsOnAStopSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    uint64_t parent = CreateForeignX11Window(160, 120);
    ASSERT_NE(parent, 0u);
    SaverProcess saver;
    saver.captureErrors = true;
    ASSERT_TRUE(saver.Start({"/p", std::to_string(parent)}, Env()));
    ASSERT_TRUE(WaitForPreviewPicture(parent, 20));
    EXPECT_TRUE(SettlesToWaiting(saver, 20)) << "the preview spins";
    kill(saver.pid, signal);
    EXPECT_EQ(saver.Wait(10), 0) << signal;
    EXPECT_EQ(saver.ErrorOutput(), "");
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere("Ketra 3D Saver"));
    DestroyForeignX11Window(parent);
  }
}

// The host's window goes away (its settings dialog closed) and takes the
// preview's window with it: the preview ends quietly instead of living on
// without a window.
TEST_F(SaverOnX11, PreviewEndsWithItsHostWindow) {
  uint64_t parent = CreateForeignX11Window(160, 120);
  ASSERT_NE(parent, 0u);
  SaverProcess saver;
  saver.captureErrors = true;
  ASSERT_TRUE(saver.Start({"/p", std::to_string(parent)}, Env()));
  ASSERT_TRUE(WaitForPreviewPicture(parent, 20));
  DestroyForeignX11Window(parent);
  EXPECT_EQ(saver.Wait(10), 0);
  EXPECT_EQ(saver.ErrorOutput(), "");
}

// The same seen from the window layer, in this process: the child window is
// told it is being destroyed. (The saver above may also end on losing the
// keyboard focus; a host that keeps the focus leaves only this.)
TEST(ChildWindowOnX11, IsToldWhenItsForeignParentIsDestroyed) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_TRUE(VideoInit());
  uint64_t parent = CreateForeignX11Window(100, 80);
  ASSERT_NE(parent, 0u);
  WindowDesc desc;
  desc.style = WindowStyle::kChild;
  desc.parentNative = parent;
  WindowHandle child = CreateAppWindow(desc, nullptr);
  ASSERT_NE(child, kNoWindow);
  int width = 0, height = 0;
  ASSERT_TRUE(GetClientSize(child, width, height));
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 80);

  DestroyForeignX11Window(parent);
  bool told = false;
  WindowMsg msg;
  for (int i = 0; i < 500 && !told; ++i) {
    while (PeekAppMessage(msg))
      if (msg.window == child && msg.message == kMsgDestroy) told = true;
    if (!told) WaitForAppEvent(10);
  }
  EXPECT_TRUE(told);
  DestroyAppWindow(child);  // nothing left on the server: must not fail
  EXPECT_FALSE(IsAppWindow(child));
  VideoShutdown();
}

TEST_F(SaverOnX11, TestWindowEndsOnSigint) {
  SaverProcess saver;
  ASSERT_NE(StartAndFind(saver, {"/t"}), 0u);
  kill(saver.pid, SIGINT);
  EXPECT_EQ(saver.Wait(10), 0);
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere("Ketra 3D Saver"));
}

}  // namespace

// The screensaver host's contract: the saver draws into the host's window
// (given by -window-id, or by XSCREENSAVER_WINDOW with -root), maps no window
// of its own, follows the window's size and ends on SIGTERM or with the window.
namespace {

bool IsWhite(uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

// Whether the rectangle shows a drawn scene rather than the window's white
// background: hardly any white, and many colours.
bool ShowsScene(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1) {
  long white = 0, total = 0;
  std::vector<uint32_t> colours;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      ++total;
      if (IsWhite(p)) ++white;
      if (colours.size() < 64 && std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    }
  return total > 0 && white * 10 < total && colours.size() >= 20;
}

class HostedSaverOnX11 : public SaverOnX11 {
 protected:
  // Waits until the window shows the scene over the given part (all of it by default).
  bool WaitForScene(uint64_t window, double seconds, int x0 = 0, int y0 = 0) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    for (int i = 0; i < seconds * 5; ++i) {
      if (CaptureX11Window(window, pixels, width, height) && width > x0 && height > y0 &&
          ShowsScene(pixels, width, x0, y0, width, height))
        return true;
      usleep(200000);
    }
    return false;
  }
};

TEST_F(HostedSaverOnX11, DrawsIntoTheHostsWindowFollowsItsSizeAndEndsOnSigterm) {
  // Two screens' windows, one saver each, as the host starts them.
  // The second of a 32-bit visual, as xscreensaver makes for GL hacks.
  uint64_t windows[2] = {CreateForeignX11Window(320, 240), CreateForeignX11Window(200, 150, 600, 0, 32)};
  ASSERT_NE(windows[0], 0u);
  ASSERT_NE(windows[1], 0u);
  const int topLevelsBefore = X11ChildCount(X11RootWindow());
  SaverProcess savers[2];
  char hex[24];
  std::snprintf(hex, sizeof(hex), "0x%llx", static_cast<unsigned long long>(windows[1]));
  savers[0].captureErrors = savers[1].captureErrors = true;
  ASSERT_TRUE(savers[0].Start({"-window-id", std::to_string(windows[0])}, Env()));
  ASSERT_TRUE(savers[1].Start({"--window-id", hex}, Env()));
  EXPECT_TRUE(WaitForScene(windows[0], 60));
  EXPECT_TRUE(WaitForScene(windows[1], 60));
  // Nothing of ours on the screen but what we draw into the host's windows.
  EXPECT_EQ(X11ChildCount(X11RootWindow()), topLevelsBefore);
  EXPECT_EQ(X11ChildCount(windows[0]), 0);
  EXPECT_EQ(FindX11WindowByName("Ketra 3D Saver"), 0u);

  // The windows grow: the new parts show the scene too.
  ResizeForeignX11Window(windows[0], 480, 360);
  ResizeForeignX11Window(windows[1], 300, 220);
  EXPECT_TRUE(WaitForScene(windows[0], 20, 330, 250));
  EXPECT_TRUE(WaitForScene(windows[1], 20, 210, 160));

  // SIGTERM ends one at once; the other ends with its window.
  kill(savers[0].pid, SIGTERM);
  EXPECT_EQ(savers[0].Wait(1.0), 0) << "not ended within a second of SIGTERM";
  DestroyForeignX11Window(windows[1]);
  EXPECT_EQ(savers[1].Wait(10), 0);
  for (SaverProcess& saver : savers) EXPECT_EQ(saver.ErrorOutput(), "");
  DestroyForeignX11Window(windows[0]);
}

// -root with XSCREENSAVER_WINDOW draws into the host's window and nowhere
// else on the screen (where the host shows its unlock dialog); the variable
// alone, as a host that adds no switch starts it, does the same.
TEST_F(HostedSaverOnX11, RootMeansTheHostsWindowFromTheEnvironment) {
  for (bool withRootSwitch : {true, false}) {
    uint64_t host = CreateForeignX11Window(160, 120);
    ASSERT_NE(host, 0u);
    std::vector<uint32_t> before, after;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureRootWindow(before, width, height));
    char hex[24];
    std::snprintf(hex, sizeof(hex), "0x%llx", static_cast<unsigned long long>(host));
    SaverProcess saver;
    saver.captureErrors = true;
    std::vector<std::string> args;
    if (withRootSwitch) args.push_back("-root");
    ASSERT_TRUE(saver.Start(args, Env({std::string("XSCREENSAVER_WINDOW=") + hex})));
    EXPECT_TRUE(WaitForScene(host, 60)) << withRootSwitch;
    ASSERT_TRUE(CaptureRootWindow(after, width, height));
    for (int y = 130; y < height; y += 7)
      for (int x = 170; x < width; x += 7)
        ASSERT_EQ(after[static_cast<size_t>(y) * width + x], before[static_cast<size_t>(y) * width + x])
            << "drew outside the host's window at " << x << "," << y;
    kill(saver.pid, SIGTERM);
    EXPECT_EQ(saver.Wait(10), 0);
    EXPECT_EQ(saver.ErrorOutput(), "");
    DestroyForeignX11Window(host);
  }
}

TEST_F(HostedSaverOnX11, UnusableHostWindowsEndWithAnError) {
  uint64_t gone = CreateForeignX11Window(32, 32);
  ASSERT_NE(gone, 0u);
  DestroyForeignX11Window(gone);
  char goneHex[24];
  std::snprintf(goneHex, sizeof(goneHex), "0x%llx", static_cast<unsigned long long>(gone));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;
  };
  const Case cases[] = {
      {{"-window-id", std::to_string(gone)}, {}, std::string("there is no X11 window ") + goneHex + " to draw into"},
      {{"-root"}, {std::string("XSCREENSAVER_WINDOW=") + goneHex}, "there is no X11 window"},
      {{"-window-id", "lighthouse"}, {}, "\"lighthouse\" is not one"},
      {{"-root", "-frame-cap", "-3"}, {}, "-frame-cap needs a whole number from 0 to 1000"},
      {{"-window-id", "4711"}, {"DISPLAY="}, "cannot open the X display"},
      {{"-root"}, {"DISPLAY="}, "cannot open the X display"},
  };
  for (const Case& c : cases) {
    SaverProcess saver;
    saver.captureErrors = true;
    ASSERT_TRUE(saver.Start(c.args, Env(c.env)));
    EXPECT_EQ(saver.Wait(20), 1) << c.says;
    std::string errors = saver.ErrorOutput();
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_EQ(errors.rfind("ketra3d-saver: ", 0), 0u) << errors;
  }
}

}  // namespace

namespace {

int CountFiles(const std::string& folder) {
  int n = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error))
    ++n;
  return n;
}

// While the display's power is off (as a power manager or the screensaver
// host turns it off) no frame is drawn; once it is back on, frames follow
// again. Every frame is written as a picture, so the pictures count them.
TEST_F(SaverOnX11, DrawsNothingWhileTheDisplayIsOff) {
  if (!ForceDisplayPower(DisplayPower::kOn)) GTEST_SKIP() << "the X server has no DPMS";
  std::string data = folder_.path + "/bare";
  std::filesystem::create_directories(data + "/Data/cfg");
  std::ofstream(data + "/Data/cfg/settings.txt") << "[settings]\nReg_Path=Software\\Ketra\\3D Saver\n";
  std::filesystem::create_directories(folder_.path + "/config/ketra3d");
  std::ofstream(folder_.path + "/config/ketra3d/registry.ini") << "[Software\\Ketra\\3D Saver]\nFrameCap=dword:0000000a\n";
  std::string shots = folder_.path + "/shots";
  std::filesystem::create_directories(shots);
  SaverProcess saver;
  saver.program = folder_.path + "/bare-saver";
  ASSERT_TRUE(MakeSaverWithPack(data, saver.program));
  ASSERT_TRUE(saver.Start({"/t"}, Env({"KETRA3D_SCREENSHOT=" + shots + "/f.png", "KETRA3D_SCREENSHOT_EVERY=1"})));
  for (int i = 0; i < 300 && CountFiles(shots) < 5; ++i) usleep(100000);
  ASSERT_GE(CountFiles(shots), 5) << "no frames at all";

  ASSERT_TRUE(ForceDisplayPower(DisplayPower::kOff));
  usleep(1200000);  // the saver notices within its half-second poll
  int whenOff = CountFiles(shots);
  usleep(2000000);
  EXPECT_EQ(CountFiles(shots), whenOff) << "frames drawn while the display was off";

  ASSERT_TRUE(ForceDisplayPower(DisplayPower::kOn));
  int resumed = whenOff;
  for (int i = 0; i < 100 && resumed < whenOff + 5; ++i) {
    usleep(100000);
    resumed = CountFiles(shots);
  }
  EXPECT_GE(resumed, whenOff + 5) << "no frames after the display came back";
  kill(saver.pid, SIGTERM);
  EXPECT_EQ(saver.Wait(20), 0);
}

}  // namespace
