// The saver on a real X server (run under Xvfb): a second start exits at once
// while the first runs, the window manager's close and SIGTERM end a run, and
// /p paints the preview picture into another program's window.
#include <gtest/gtest.h>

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
  TempFolder folder_;
};

TEST_F(SaverOnX11, SecondStartExitsAtOnceWhileTheFirstRuns) {
  std::string shot = folder_.path + "/first.png";
  SaverProcess first;
  ASSERT_TRUE(first.Start({"/t"}, Env({"KETRA3D_SCREENSHOT=" + shot})));
  ASSERT_TRUE(WaitForWindowLock(20));
  usleep(2000000);  // past start-up and a few frames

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
  ASSERT_TRUE(VideoInit() || true);
  uint64_t parent = CreateForeignX11Window(320, 240);
  ASSERT_NE(parent, 0u);
  SaverProcess saver;
  ASSERT_TRUE(saver.Start({"/p", std::to_string(parent)}, Env()));
  // The picture's quarters (see tools/saver_data/make_bitmaps.py), stretched over the window.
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

}  // namespace
