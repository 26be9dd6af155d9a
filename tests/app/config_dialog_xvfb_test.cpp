// The configuration dialog driven as a person would, on an X server (run
// under Xvfb) with xdotool: it opens with its title and picture, a change and
// OK (or Enter) write the user's settings file, Cancel after changes and
// Restore Defaults leaves the file as it was, Escape closes it, and a second
// /c while it is open exits at once, and the trace log records its steps.
// Writes config_dialog.png to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/image_io.h"
#include "platform/window_system.h"
#include "saver_process.h"

namespace {

constexpr const char* kTitle = "Ketra 3D Saver Options";

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ConfigDialogOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    if (RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    settingsFile_ = folder_.path + "/config/ketra3d/registry.ini";
  }
  std::vector<std::string> Env(const std::string& layout) {
    return {"KETRA3D_NO_MESSAGE_BOX=1", "XDG_RUNTIME_DIR=" + folder_.path, "XDG_CONFIG_HOME=" + folder_.path + "/config",
            "SDL_VIDEODRIVER=x11", "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", "KETRA3D_DIALOG_LAYOUT=" + layout};
  }
  // Starts /c and waits until the dialog is on screen with its controls laid out.
  // The saver with a pack of only the settings and text files: no scene to
  // load, so a run draws black (as bright as the user's setting makes it).
  std::string SaverWithoutScene() {
    const std::string data = folder_.path + "/bare";
    const std::string exe = folder_.path + "/bare-saver";
    if (RunShell("mkdir -p " + data + "/Data && cp -r " + std::string(KETRA_SOURCE_DIR) + "/data/Data/cfg " + data +
                 "/Data/") != 0 ||
        !MakeSaverWithPack(data, exe))
      return {};
    return exe;
  }
  bool Open(SaverProcess& saver, std::vector<std::string> extraEnv = {}, std::vector<std::string> args = {"/c"}) {
    const std::string layout = folder_.path + "/layout.txt";
    std::remove(layout.c_str());
    std::vector<std::string> env = Env(layout);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    if (!saver.Start(args, env, folder_.path)) return false;
    for (int i = 0; i < 600 && !Exists(layout); ++i) usleep(50000);
    std::istringstream lines(ReadFile(layout));
    int id;
    Rect r;
    controls_.clear();
    while (lines >> id >> r.x >> r.y >> r.width >> r.height) controls_[id] = r;
    window_ = FindX11WindowByName(kTitle);
    return window_ != 0 && !controls_.empty();
  }
  void Click(int id, double across = 0.5) {
    const Rect& r = controls_.at(id);
    std::string command = "xdotool mousemove --window " + std::to_string(window_) + " " +
                          std::to_string(r.x + static_cast<int>(r.width * across)) + " " +
                          std::to_string(r.y + r.height / 2) + " sleep 0.2 click 1";
    ASSERT_EQ(RunShell(command), 0);
    usleep(300000);
  }
  void Key(const std::string& key) {
    ASSERT_EQ(RunShell("xdotool windowfocus --sync " + std::to_string(window_) + " key " + key), 0);
  }
  static bool Running(const SaverProcess& saver) {
    int status = 0;
    return waitpid(saver.pid, &status, WNOHANG) == 0;
  }

  TempFolder folder_{"ketra_dialog_x11"};
  std::string settingsFile_;
  std::map<int, Rect> controls_;
  uint64_t window_ = 0;
};

TEST_F(ConfigDialogOnX11, OpensWithTitleAndPictureAndOkWritesTheChange) {
  SaverProcess saver;
  ASSERT_TRUE(Open(saver));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(CaptureX11Window(window_, pixels, width, height));
  // The screen settings picture is painted into its frame: its middle is not
  // the dialog's background.
  const Rect& picture = controls_.at(1141);
  uint32_t background = pixels[static_cast<size_t>(2) * width + 2];
  uint32_t middle = pixels[static_cast<size_t>(picture.y + picture.height / 2) * width + picture.x + picture.width / 2];
  EXPECT_NE(middle, background);
  EXPECT_EQ(RunShell("xwd -silent -id " + std::to_string(window_) + " | convert xwd:- config_dialog.png"), 0);

  Click(1044);         // show frames per second
  Click(1046, 0.8);    // gamma well above the middle
  Key("Return");       // OK, the default button
  EXPECT_EQ(saver.Wait(20), 0);
  std::string written = ReadFile(settingsFile_);
  EXPECT_NE(written.find("ShowFPS=dword:00000002"), std::string::npos) << written;
  EXPECT_EQ(written.find("GmCntrl=dword:00000064"), std::string::npos) << written;  // no longer 100
  EXPECT_NE(written.find("FrameCap=dword:0000003c"), std::string::npos) << written;
}

// End on the focused slider is a keyboard move: gamma follows when the key is
// released, OK writes it, and the next run draws with it.
TEST_F(ConfigDialogOnX11, ChosenBrightnessReachesTheNextRun) {
  SaverProcess dialog;
  dialog.program = SaverWithoutScene();
  ASSERT_FALSE(dialog.program.empty());
  ASSERT_TRUE(Open(dialog));
  Click(1046, 0.3);
  Key("End");
  Key("Return");
  ASSERT_EQ(dialog.Wait(20), 0);
  std::string written = ReadFile(settingsFile_);
  EXPECT_NE(written.find("GmCntrl=dword:000000c8"), std::string::npos) << written;

  const std::string shot = folder_.path + "/run.png";
  SaverProcess run;
  run.program = dialog.program;
  std::vector<std::string> env = Env("");
  env.insert(env.end(), {"SDL_VIDEODRIVER=offscreen", "KETRA3D_FRAMES=3", "KETRA3D_SCREENSHOT=" + shot});
  ASSERT_TRUE(run.Start({"/t"}, env, folder_.path));
  ASSERT_EQ(run.Wait(60), 0);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadImage(shot, pixels, width, height));
  EXPECT_EQ(pixels[0], 0xFF959595u);  // black lifted by brightness 200
}

TEST_F(ConfigDialogOnX11, CancelAfterChangesAndRestoreDefaultsLeavesTheFileAsItWas) {
  ASSERT_EQ(RunShell("mkdir -p " + folder_.path + "/config/ketra3d"), 0);
  const std::string before =
      "; Ketra 3D Saver user settings\n[Software\\Ketra\\3D Saver]\nShowFPS=dword:00000002\nGmCntrl=dword:00000096\n";
  std::ofstream(settingsFile_, std::ios::binary) << before;

  SaverProcess saver;
  ASSERT_TRUE(Open(saver));
  Click(1045);  // exit on mouse movement
  Click(1063);  // Restore Defaults
  Click(1125);  // Cancel
  EXPECT_EQ(saver.Wait(20), 0);
  EXPECT_EQ(ReadFile(settingsFile_), before);
}

// Started without a switch, as a host without a configure switch does.
TEST_F(ConfigDialogOnX11, EscapeClosesItAndASecondStartExitsAtOnceMeanwhile) {
  SaverProcess first;
  ASSERT_TRUE(Open(first, {"KETRA3D_LOG=1"}, {}));
  SaverProcess second;
  ASSERT_TRUE(second.Start({"/c"}, Env(folder_.path + "/second.txt")));
  EXPECT_EQ(second.Wait(20), 0);
  EXPECT_FALSE(Exists(folder_.path + "/second.txt"));  // it showed no dialog
  EXPECT_TRUE(Running(first));

  Click(1044);
  Key("Escape");
  EXPECT_EQ(first.Wait(20), 0);
  EXPECT_FALSE(Exists(settingsFile_));
  EXPECT_EQ(FindX11WindowByName(kTitle), 0u);
  // The trace of the first: the dialog's steps, closed by Escape without a write.
  std::string log = ReadFile(folder_.path + "/Config_Log.txt");
  EXPECT_NE(log.find("Read settings from reg complete.\nVideo mode controls init complete.\n"
                     "Dialog controls init complete.\nDef Dialog controls init complete.\n"
                     "Create Config Window complete.\nLog finished\n"),
            std::string::npos)
      << log;
}

}  // namespace
