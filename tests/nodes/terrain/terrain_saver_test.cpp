// The saver end to end with the hand-written terrain scene (tests/data/terrain): a copy of the
// saver carries a pack of its own (the staged saver data with that Scene.xml) and plays a few
// frames headless. The ground fills the lower part of the view and is tinted by its fog; the
// same scene with the ground under a TerraHide shows none of it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../support/pixels.h"
#include "../../support/temp_folder.h"
#include "../../support/tool_runner.h"
#include "platform/image_io.h"

namespace {

std::string SceneText() {
  std::ifstream in(KETRA_TEST_DATA "/terrain/terrain_scene.xml");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TerrainSaver : public ::testing::Test {
 protected:
  // A saver copy whose pack is the staged saver data with this scene; then its picture after
  // frames frames in test mode.
  bool Play(const std::string& name, const std::string& scene, int frames, Picture& out) {
    const std::string bin = KETRA_BIN_DIR, pack = folder_.path + "/" + name + "_data";
    if (RunShell("cp -r '" KETRA_SAVER_PACK_DATA "' '" + pack + "'") != 0) return false;
    std::ofstream(pack + "/Data/Scene.xml") << scene;
    const std::string archive = folder_.path + "/" + name + ".rar", saver = folder_.path + "/" + name;
    if (RunShell("'" + bin + "/ketra3d-pack' create --store '" + archive + "' '" + pack + "' > /dev/null") != 0 ||
        RunShell("cp '" + bin + "/ketra3d-saver' '" + saver + "'") != 0 ||
        RunShell("'" + bin + "/ketra3d-pack' embed '" + saver + "' '" + archive + "' > /dev/null") != 0)
      return false;
    const std::string shot = folder_.path + "/" + name + ".png";
    const std::string command = "cd '" + folder_.path + "' && env SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1"
                                " KETRA3D_NOVSYNC=1 XDG_RUNTIME_DIR='" + folder_.path + "' XDG_CONFIG_HOME='" +
                                folder_.path + "/config' KETRA3D_FRAMES=" + std::to_string(frames) +
                                " KETRA3D_FIXED_STEP=50 KETRA3D_SCREENSHOT='" + shot + "' timeout -s KILL 300 './" +
                                name + "' /t";
    if (RunShell(command) != 0) return false;
    return ReadImage(shot, out.pixels, out.width, out.height) && !out.pixels.empty();
  }
  // The share of pixels in the lower third that are not the black clear colour.
  static double GroundShare(const Picture& p) {
    int lit = 0, all = 0;
    for (int y = p.height * 2 / 3; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x, ++all) lit += (p.At(x, y) & 0xFFFFFF) > 0x101010;
    return double(lit) / double(all);
  }

  TempFolder folder_{"ketra_terrain_saver_"};
};

TEST_F(TerrainSaver, TheTerrainScenePlaysAndShowsItsGround) {
  const std::string scene = SceneText();
  ASSERT_FALSE(scene.empty());
  Picture shown;
  ASSERT_TRUE(Play("terrain", scene, 4, shown));
  EXPECT_GT(GroundShare(shown), 0.9);
  // The fog colour (0.25, 0.5, 0.75) tints the ground blue over red.
  long red = 0, blue = 0;
  for (int x = 0; x < shown.width; ++x) {
    uint32_t p = shown.At(x, shown.height - 2);
    red += (p >> 16) & 0xFF, blue += p & 0xFF;
  }
  EXPECT_GT(blue, red);

  // Hide the ground as well: what shows in the lower third is gone.
  std::string hidden = scene;
  const std::string marker = "<Type val=\"GlobalShadow\">\n</Type>\n          <Properties>\n          </Properties>\n        </GFX>\n";
  const size_t at = hidden.find(marker);
  ASSERT_NE(at, std::string::npos);
  hidden.insert(at + marker.size(), "        <GFX>\n          <Type val=\"TerraHide\"></Type>\n"
                                    "          <Properties></Properties>\n        </GFX>\n");
  Picture none;
  ASSERT_TRUE(Play("hidden", hidden, 4, none));
  EXPECT_LT(GroundShare(none), 0.05);
}

}  // namespace
