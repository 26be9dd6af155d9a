// The saver end to end with the scene of every sky and water type
// (tests/data/water/water.xml): a copy of the saver carrying the staged
// saver data with that scene plays it headless with fixed frame steps. The
// default view looks a little down across the water: the last frame shows
// the sky box above and the water below (the waves are drawn from a random
// spectrum, so only their difference from the sky is checked), and the
// water moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/pixels.h"
#include "../../support/temp_folder.h"
#include "../../support/tool_runner.h"
#include "platform/image_io.h"

namespace {

class WaterSaver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = MakeTempFolder("ketra_water_saver_");
    ASSERT_FALSE(folder_.empty());
    std::ifstream in(KETRA_TEST_DATA "/water/water.xml");
    std::stringstream scene;
    scene << in.rdbuf();
    ASSERT_FALSE(scene.str().empty());
    const std::string bin = KETRA_BIN_DIR, pack = folder_ + "/data", archive = folder_ + "/water.rar";
    ASSERT_EQ(RunShell("cp -r '" KETRA_SAVER_PACK_DATA "' '" + pack + "'"), 0);
    std::ofstream(pack + "/Data/Scene.xml") << scene.str();
    ASSERT_EQ(RunShell("'" + bin + "/ketra3d-pack' create --store '" + archive + "' '" + pack + "' > /dev/null"), 0);
    ASSERT_EQ(RunShell("cp '" + bin + "/ketra3d-saver' '" + folder_ + "/water'"), 0);
    ASSERT_EQ(RunShell("'" + bin + "/ketra3d-pack' embed '" + folder_ + "/water' '" + archive + "' > /dev/null"), 0);
  }
  static void TearDownTestSuite() {
    if (std::getenv("KETRA3D_KEEP_SHOTS") == nullptr) RemoveFolder(folder_);
    else std::printf("pictures in %s\n", folder_.c_str());
  }

  // The last frame of a test-mode run of frames frames of 50 ms, with a fixed
  // seed: the wave spectrum and the bump noise are drawn from the C random
  // sequence, and some seeds put foam as bright as the sky at the bottom.
  static bool Run(int frames, Picture& out) {
    const std::string shot = folder_ + "/shot_" + std::to_string(frames) + ".png";
    const std::string command = "cd '" + folder_ + "' && env SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 "
                                "KETRA3D_NOVSYNC=1 KETRA3D_SEED=1 XDG_RUNTIME_DIR='" + folder_ + "' XDG_CONFIG_HOME='" + folder_ +
                                "/config' KETRA3D_FRAMES=" + std::to_string(frames) +
                                " KETRA3D_FIXED_STEP=50 KETRA3D_SCREENSHOT='" + shot +
                                "' timeout -s KILL 300 ./water /t";
    if (RunShell(command) != 0) return false;
    return ReadImage(shot, out.pixels, out.width, out.height) && !out.pixels.empty();
  }

  static inline std::string folder_;
};

// Mean of each channel over rows [top, bottom) of the middle half.
void Mean(const Picture& p, int top, int bottom, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = p.width / 4; x < p.width * 3 / 4; ++x, ++n)
      for (int c = 0; c < 3; ++c) out[c] += double(p.At(x, y) >> (16 - 8 * c) & 0xFF);
  for (int c = 0; c < 3; ++c) out[c] /= n;
}

TEST_F(WaterSaver, PlaysTheSceneOfEverySkyAndWaterType) {
  Picture first, later;
  ASSERT_TRUE(Run(10, first));
  ASSERT_TRUE(Run(20, later));
  double sky[3], sea[3];
  Mean(later, 0, later.height / 8, sky);
  Mean(later, later.height * 7 / 8, later.height, sea);
  // The sky box above the horizon, the water below: two different pictures.
  double distance = 0;
  for (int c = 0; c < 3; ++c) distance += std::abs(sky[c] - sea[c]);
  EXPECT_GT(distance, 30) << "sky " << sky[0] << " " << sky[1] << " " << sky[2] << ", sea " << sea[0] << " " << sea[1]
                          << " " << sea[2];
  // Half a second later the water has moved.
  int changed = 0;
  for (int y = later.height * 3 / 4; y < later.height; ++y)
    for (int x = 0; x < later.width; ++x) changed += (first.At(x, y) & 0xFFFFFF) != (later.At(x, y) & 0xFFFFFF);
  EXPECT_GT(changed, later.width * later.height / 40);
}

}  // namespace
