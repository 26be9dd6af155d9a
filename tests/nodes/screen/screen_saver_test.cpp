// The hand-written scene of every screen and overlay type played by a saver
// built from it: a copy of the saver whose pack is the staged saver data with
// that scene as Data\Scene.xml, run headless for a second of fixed steps with
// the HUD's frame counter turned on in the user's settings. The last frame
// shows the red Fade over the Back2D picture and the message faded in.
#include <gtest/gtest.h>

#include <cstdio>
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

  std::string folder_;
};

TEST_F(ScreenSaver, TheSceneOfEveryScreenTypePlays) {
  ASSERT_TRUE(MakeSaver(std::string(KETRA_TEST_DATA) + "/scenes/screen_overlays.xml"));
  const std::string shot = folder_ + "/last.png";
  std::string command = "cd '" + folder_ + "' && env SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1"
                        " XDG_RUNTIME_DIR='" + folder_ + "' XDG_CONFIG_HOME='" + folder_ + "/config'"
                        " KETRA3D_FRAMES=20 KETRA3D_FIXED_STEP=50 KETRA3D_SCREENSHOT='" + shot +
                        "' timeout -s KILL 300 ./saver /t";
  ASSERT_EQ(RunShell(command), 0);
  Picture picture;
  ASSERT_TRUE(ReadImage(shot, picture.pixels, picture.width, picture.height));
  ASSERT_GT(picture.width, 100);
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

}  // namespace
