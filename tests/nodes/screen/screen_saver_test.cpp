// The hand-written scene of every screen and overlay type played by a saver
// built from it: a copy of the saver whose pack is the staged saver data with
// that scene as Data\Scene.xml, run headless for a second of fixed steps with
// and without the HUD turned on in the user's settings. The last frame shows
// the red Fade over the Back2D picture, and the HUD when it is on.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../../support/pixels.h"
#include "../../support/temp_folder.h"
#include "../../support/tool_runner.h"
#include "platform/image_io.h"

namespace {

class ScreenSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra_screen_saver_");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }

  bool MakeSaver(const std::string& sceneFile) {
    std::string bin = KETRA_BIN_DIR, pack = folder_ + "/data";
    if (RunShell("cp -r '" KETRA_SAVER_PACK_DATA "' '" + pack + "'") != 0) return false;
    if (RunShell("cp '" + sceneFile + "' '" + pack + "/Data/Scene.xml'") != 0) return false;
    return RunShell("'" + bin + "/ketra3d-pack' create --store '" + folder_ + "/pack.rar' '" + pack + "' > /dev/null") ==
               0 &&
           RunShell("cp '" + bin + "/ketra3d-saver' '" + folder_ + "/saver'") == 0 &&
           RunShell("'" + bin + "/ketra3d-pack' embed '" + folder_ + "/saver' '" + folder_ + "/pack.rar' > /dev/null") == 0;
  }

  // The last frame of a test-mode run.
  bool Run(const std::string& name, Picture& picture) {
    const std::string shot = folder_ + "/" + name + ".png";
    std::string command = "cd '" + folder_ + "' && env SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1"
                          " XDG_RUNTIME_DIR='" + folder_ + "' XDG_CONFIG_HOME='" + folder_ + "/config'"
                          " KETRA3D_SEED=1 KETRA3D_FRAMES=20 KETRA3D_FIXED_STEP=50 KETRA3D_SCREENSHOT='" + shot +
                          "' timeout -s KILL 300 ./saver /t";
    return RunShell(command) == 0 && ReadImage(shot, picture.pixels, picture.width, picture.height) &&
           picture.width > 100;
  }

  std::string folder_;
};

TEST_F(ScreenSaver, TheSceneOfEveryScreenTypePlays) {
  ASSERT_TRUE(MakeSaver(std::string(KETRA_TEST_DATA) + "/scenes/screen_overlays.xml"));
  Picture picture;
  ASSERT_TRUE(Run("plain", picture));
  // The Fade covers half of everything with red: red rules in the corners,
  // where neither the message nor the X Day panel (hidden at start) is drawn.
  for (auto [x, y] : {std::pair{picture.width - 4, 4}, {picture.width - 4, picture.height - 4}}) {
    uint32_t p = picture.At(x, y);
    int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    EXPECT_GE(r, 127) << x << "," << y;
    EXPECT_GT(r, g + 40) << x << "," << y;
    EXPECT_GT(r, b + 40) << x << "," << y;
  }
}

// The HUD from the user's settings file (the same seed, so the same message
// shows in both runs): the frame counter (ShowFPS) in the
// top-left corner and the analog clock (ShowTime, TimerType 2) in the
// bottom-right one, drawn from the pack's digit strip and clock pictures.
TEST_F(ScreenSaver, TheUsersSettingsTurnTheHudOn) {
  ASSERT_TRUE(MakeSaver(std::string(KETRA_TEST_DATA) + "/scenes/screen_overlays.xml"));
  Picture plain, hud;
  ASSERT_TRUE(Run("plain", plain));
  ASSERT_EQ(RunShell("mkdir -p '" + folder_ + "/config/ketra3d'"), 0);
  std::ofstream(folder_ + "/config/ketra3d/registry.ini")
      << "[Software\\Ketra\\3D Saver]\nShowFPS=dword:00000002\nShowTime=dword:00000002\nTimerType=dword:00000002\n";
  ASSERT_TRUE(Run("hud", hud));
  ASSERT_EQ(hud.width, plain.width);
  // Pixels that changed in a corner area given as fractions of the frame.
  auto changed = [&](float x0, float y0, float x1, float y1) {
    int count = 0;
    for (int y = int(y0 * float(hud.height)); y < int(y1 * float(hud.height)); ++y)
      for (int x = int(x0 * float(hud.width)); x < int(x1 * float(hud.width)); ++x) {
        uint32_t a = hud.At(x, y), b = plain.At(x, y);
        int d = 0;
        for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        count += d > 40;
      }
    return count;
  };
  EXPECT_GT(changed(0.01f, 0.01f, 0.047f, 0.058f), 50);      // the first digit of the frame counter
  EXPECT_GT(changed(0.85f, 0.8f, 0.97f, 0.95f), 500);        // the clock face
  EXPECT_EQ(changed(0.3f, 0.01f, 0.5f, 0.1f), 0);            // nothing else at the top
}

}  // namespace
