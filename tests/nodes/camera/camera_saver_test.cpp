// The saver end to end with a scene of two camera tracks and a static camera
// under a SaverController: a copy of the saver carries a pack of its own
// (the staged saver data with our Scene.xml) and runs headless with fixed
// frame steps. Each camera alone gives reference pictures; with all three the
// first shot shows one camera's view, and a frame half a second into the
// second shot is the previous shot's last frame faded over another camera's
// view. The shuffle differs from run to run (the saver seeds it with the
// clock), so the checks hold for every order.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/pixels.h"
#include "../../support/temp_folder.h"
#include "../../support/tool_runner.h"
#include "platform/image_io.h"

namespace {

constexpr int kStepMs = 50;      // 20 frames per second of scene time
constexpr int kShotFrames = 20;  // every camera's shot lasts one second

// Mean difference per colour channel, 0 to 255.
double MeanDifference(const Picture& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {0, 8, 16}) sum += std::fabs(double(a.pixels[i] >> shift & 0xFF) - b[i * 3 + size_t(shift / 8)]);
  return sum / double(a.pixels.size() * 3);
}

std::vector<double> Channels(const Picture& p) {
  std::vector<double> out(p.pixels.size() * 3);
  for (size_t i = 0; i < p.pixels.size(); ++i)
    for (int shift : {0, 8, 16}) out[i * 3 + size_t(shift / 8)] = double(p.pixels[i] >> shift & 0xFF);
  return out;
}

// (1 - alpha) x view + alpha x still: the fade overlay over the new view.
std::vector<double> Blend(const Picture& still, const Picture& view, double alpha) {
  std::vector<double> s = Channels(still), v = Channels(view);
  for (size_t i = 0; i < v.size(); ++i) v[i] = alpha * s[i] + (1 - alpha) * v[i];
  return v;
}

const char* kModels = R"(
    <Node><Name val="Tower"></Name><Type val="Model"></Type><Properties>
      <x val="0"></x><y val="8"></y><z val="0"></z><sx val="16"></sx><sy val="16"></sy><sz val="16"></sz>
      <FileName val="lighthouse.EMD"></FileName><Path val="Data/Meshes/"></Path>
      <material><drawLevel val="0"></drawLevel><AlphaRef val="0.1"></AlphaRef><Techique val="Phong"></Techique></material>
    </Properties></Node>
    <Node><Name val="Rock"></Name><Type val="Model"></Type><Properties>
      <x val="6"></x><y val="2"></y><z val="0"></z><sx val="4"></sx><sy val="4"></sy><sz val="4"></sz>
      <FileName val="rock1.EMD"></FileName><Path val="Data/Meshes/"></Path>
      <material><drawLevel val="0"></drawLevel><AlphaRef val="0.1"></AlphaRef><Techique val="Phong"></Techique></material>
    </Properties></Node>)";

// A still view from the south, one second long.
const char* kStill = R"(
    <Node><Name val="Still"></Name><Type val="StaticCamera"></Type><Properties>
      <x val="0"></x><y val="8"></y><z val="-16"></z>
      <time val="1"></time><FOV val="60"></FOV><Animate val="0"></Animate>
    </Properties></Node>)";

// A slow flight of 2 units at speed 0.2 (one second), looking at the tower
// from the east (x, y, z of both points; the target stays on the tower).
std::string Flight(const char* name, float x0, float y, float z0, float x1, float z1, float fov) {
  char point[512];
  std::string text = std::string("\n    <Node><Name val=\"") + name + "\"></Name><Type val=\"CameraTrack\"></Type><Properties>\n";
  std::snprintf(point, sizeof point, "      <FOV val=\"%f\"></FOV><Loped val=\"0\"></Loped>\n", double(fov));
  text += point;
  for (int i = 0; i < 4; ++i) {
    bool end = i == 3;
    bool key = i == 0 || end;
    std::snprintf(point, sizeof point,
                  "      <Point><x val=\"%f\"></x><y val=\"%f\"></y><z val=\"%f\"></z><UseTPoint val=\"%d\"></UseTPoint>"
                  "<tx val=\"0\"></tx><ty val=\"6\"></ty><tz val=\"0\"></tz><Speed val=\"0.2\"></Speed>"
                  "<RotSpeed val=\"100\"></RotSpeed></Point>\n",
                  double(i < 2 ? x0 : x1), double(y), double(i < 2 ? z0 : z1), key ? 1 : 0);
    text += point;
  }
  return text + "    </Properties></Node>";
}

std::string SceneXml(bool still, bool east, bool high) {
  std::string text =
      "<Scene>\n  <SceneControllers>\n    <Node><Name val=\"Director\"></Name><Type val=\"SaverController\"></Type>"
      "<Properties></Properties></Node>\n  </SceneControllers>\n  <SceneObjects>";
  text += kModels;
  if (still) text += kStill;
  if (east) text += Flight("East", 16, 8, -1, 16, 1, 60);
  if (high) text += Flight("High", -1, 22, -10, 1, -10, 75);
  return text + "\n  </SceneObjects>\n</Scene>\n";
}

int Shell(const std::string& command) { return RunShell(command); }

class SaverShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = MakeTempFolder("ketra_shots_");
    ASSERT_FALSE(folder_.empty());
  }
  static void TearDownTestSuite() {
    // KETRA3D_KEEP_SHOTS=1 keeps the pictures for a look.
    if (std::getenv("KETRA3D_KEEP_SHOTS") == nullptr) RemoveFolder(folder_);
    else std::printf("pictures in %s\n", folder_.c_str());
  }

  // A saver copy whose pack is the staged saver data with this scene.
  static bool MakeSaver(const std::string& name, const std::string& scene) {
    std::string bin = KETRA_BIN_DIR, pack = folder_ + "/" + name + "_data";
    if (Shell("cp -r '" KETRA_SAVER_PACK_DATA "' '" + pack + "'") != 0) return false;
    std::ofstream(pack + "/Data/Scene.xml") << scene;
    std::string archive = folder_ + "/" + name + ".rar", saver = folder_ + "/" + name;
    return Shell("'" + bin + "/ketra3d-pack' create --store '" + archive + "' '" + pack + "' > /dev/null") == 0 &&
           Shell("cp '" + bin + "/ketra3d-saver' '" + saver + "'") == 0 &&
           Shell("'" + bin + "/ketra3d-pack' embed '" + saver + "' '" + archive + "' > /dev/null") == 0;
  }

  // The last frame of a test-mode run of frames frames.
  static bool Run(const std::string& name, int frames, Picture& out) {
    std::string shot = folder_ + "/" + name + "_" + std::to_string(frames) + ".png";
    std::string command = "cd '" + folder_ + "' && env SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1"
                          " XDG_RUNTIME_DIR='" + folder_ + "' XDG_CONFIG_HOME='" + folder_ + "/config'"
                          " KETRA3D_FRAMES=" + std::to_string(frames) + " KETRA3D_FIXED_STEP=" + std::to_string(kStepMs) +
                          " KETRA3D_SCREENSHOT='" + shot + "' timeout -s KILL 300 './" + name + "' /t";
    if (Shell(command) != 0) return false;
    return ReadImage(shot, out.pixels, out.width, out.height) && !out.pixels.empty();
  }

  static inline std::string folder_;
};

TEST_F(SaverShots, ShotsChangeTheViewAndFadeIntoEachOther) {
  const char* names[3] = {"still", "east", "high"};
  ASSERT_TRUE(MakeSaver("still", SceneXml(true, false, false)));
  ASSERT_TRUE(MakeSaver("east", SceneXml(false, true, false)));
  ASSERT_TRUE(MakeSaver("high", SceneXml(false, false, true)));
  ASSERT_TRUE(MakeSaver("all", SceneXml(true, true, true)));

  // Each camera alone: half way through its shot and at its end.
  Picture half[3], end[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Run(names[i], kShotFrames / 2, half[i])) << names[i];
    ASSERT_TRUE(Run(names[i], kShotFrames, end[i])) << names[i];
    double brightness = 0;
    for (double c : Channels(half[i])) brightness += c;
    EXPECT_GT(brightness / double(half[i].pixels.size() * 3), 4.0) << names[i] << ": the scene is drawn";
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      EXPECT_GT(MeanDifference(half[i], Channels(half[j])), 3.0) << names[i] << " and " << names[j] << " differ";

  // All three: the first shot is one camera's own view.
  Picture first;
  ASSERT_TRUE(Run("all", kShotFrames / 2, first));
  ASSERT_EQ(first.pixels.size(), half[0].pixels.size());
  double bestFirst = 1e9;
  for (int i = 0; i < 3; ++i) bestFirst = std::min(bestFirst, MeanDifference(first, Channels(half[i])));
  EXPECT_LT(bestFirst, 0.5);

  // Half a second into the second shot the fade (1 to 0 in two seconds)
  // still shows three quarters of the first shot's last frame.
  Picture fading;
  ASSERT_TRUE(Run("all", kShotFrames + kShotFrames / 2, fading));
  double bestBlend = 1e9, bestClean = 1e9;
  for (int i = 0; i < 3; ++i) {
    bestClean = std::min({bestClean, MeanDifference(fading, Channels(half[i])), MeanDifference(fading, Channels(end[i]))});
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      for (double alpha : {0.725, 0.75, 0.775, 0.8}) bestBlend = std::min(bestBlend, MeanDifference(fading, Blend(end[i], half[j], alpha)));
    }
  }
  std::printf("first shot %.3f, cross-fade %.3f, nearest single view %.3f\n", bestFirst, bestBlend, bestClean);
  EXPECT_LT(bestBlend, 1.0);
  // Much nearer to a blend of two views than to any single one: a cross-fade.
  EXPECT_GT(bestClean, 1.5);
  EXPECT_GT(bestClean, 5 * bestBlend);
}

}  // namespace
