// The saver executable end to end, headless (SDL's offscreen driver): the
// test hooks, the run modes that return at once, the user's settings
// reaching the picture, a preview without a usable window id, and stop
// signals ending a run that has neither window nor device.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/image_io.h"
#include "saver_process.h"

namespace {

class SaverEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Env(std::vector<std::string> extra = {}) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1",
                                    "XDG_RUNTIME_DIR=" + folder_.path, "XDG_CONFIG_HOME=" + folder_.path + "/config",
                                    "KETRA3D_NOVSYNC=1"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }
  // A saver whose pack holds the settings only: no scene, so frames stay
  // cleared to black and what the shell itself does shows alone.
  void UseSaverWithoutScene(SaverProcess& saver) {
    std::string data = folder_.path + "/bare";
    std::filesystem::create_directories(data + "/Data/cfg");
    std::ofstream(data + "/Data/cfg/settings.txt") << "[settings]\nReg_Path=Software\\Ketra\\3D Saver\n";
    saver.program = folder_.path + "/bare-saver";
    ASSERT_TRUE(MakeSaverWithPack(data, saver.program));
  }
  TempFolder folder_{"ketra_saver"};
};

TEST_F(SaverEndToEnd, TestModeRunsItsFramesAndWritesTheLastOne) {
  std::string shot = folder_.path + "/shot.png", frameLog = folder_.path + "/frames.txt";
  SaverProcess saver;
  UseSaverWithoutScene(saver);
  ASSERT_TRUE(saver.Start({"/t"}, Env({"KETRA3D_FRAMES=12", "KETRA3D_SCREENSHOT=" + shot, "KETRA3D_STATS=1",
                                       "KETRA3D_FIXED_STEP=40", "KETRA3D_FRAME_LOG=" + frameLog}),
                          folder_.path));
  ASSERT_EQ(saver.Wait(60), 0);
  std::string out = saver.Output();
  EXPECT_NE(out.find("frames: 12\n"), std::string::npos) << out;
  for (const char* key : {"first_frame_seconds: ", "frame_ms_median: ", "frame_ms_p95: ", "peak_memory_mib: "})
    EXPECT_NE(out.find(key), std::string::npos) << key;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadImage(shot, pixels, width, height));
  // The back buffer of the device, whatever the window's size.
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_EQ(pixels[0], 0xFF000000u);  // no scene yet: cleared to black
  // The log is off in the saver: no file appears.
  EXPECT_NE(access((folder_.path + "/Saver_Log.txt").c_str(), F_OK), 0);
  // One line per frame after the first, its scene time advancing by the fixed step.
  std::ifstream log(frameLog);
  std::vector<double> sceneSeconds;
  for (double scene = 0, wallMs = 0, cpuMs = 0; log >> scene >> wallMs >> cpuMs;) {
    EXPECT_GE(wallMs, 0);
    EXPECT_GE(cpuMs, 0);
    sceneSeconds.push_back(scene);
  }
  ASSERT_EQ(sceneSeconds.size(), 11u);
  EXPECT_NEAR(sceneSeconds.back() - sceneSeconds.front(), 0.4, 1e-3);
}

TEST_F(SaverEndToEnd, UserBrightnessReachesThePicture) {
  std::filesystem::create_directories(folder_.path + "/config/ketra3d");
  std::ofstream(folder_.path + "/config/ketra3d/registry.ini") << "[Software\\Ketra\\3D Saver]\nGmCntrl=dword:000000c8\n";
  std::string shot = folder_.path + "/bright.png";
  SaverProcess saver;
  UseSaverWithoutScene(saver);
  ASSERT_TRUE(saver.Start({"/t"}, Env({"KETRA3D_FRAMES=3", "KETRA3D_SCREENSHOT=" + shot}), folder_.path));
  ASSERT_EQ(saver.Wait(60), 0);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadImage(shot, pixels, width, height));
  // Brightness 200 lifts black to the ramp's first entry, 38325 (0x95 in 8 bits).
  EXPECT_EQ(pixels[0], 0xFF959595u);
}

TEST_F(SaverEndToEnd, FullScreenCoversTheDisplayAndEndsAfterItsFrames) {
  SaverProcess saver;
  ASSERT_TRUE(saver.Start({"/s"}, Env({"KETRA3D_FRAMES=5", "KETRA3D_STATS=1"}), folder_.path));
  ASSERT_EQ(saver.Wait(60), 0);
  EXPECT_NE(saver.Output().find("frames: 5\n"), std::string::npos);
}

// Without a display the configuration dialog cannot show: /c says so and ends.
TEST_F(SaverEndToEnd, ConfigAndPasswordModesReturnAtOnce) {
  for (const char* mode : {"/c", "/a"}) {
    SaverProcess saver;
    ASSERT_TRUE(saver.Start({mode, "1234"}, Env({"KETRA3D_STATS=1", "DISPLAY=", "WAYLAND_DISPLAY=", "GDK_BACKEND=x11"}),
                            folder_.path));
    EXPECT_EQ(saver.Wait(30), 0) << mode;
    EXPECT_NE(saver.Output().find("frames: 0\n"), std::string::npos) << mode;
  }
}

// A preview has to be given the decimal id of an existing window; otherwise
// it ends at once with one line on standard error saying what is wrong.
TEST_F(SaverEndToEnd, PreviewWithoutAUsableWindowIdEndsWithAnError) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"/p"}, "/p needs the decimal id of an X11 window"},
      {{"/p", "abc"}, "\"abc\" is not a number"},
      {{"-P:0x2a"}, "\"0x2a\" is not a number"},
      {{"/p", "0"}, "/p 0: there is no X11 window with that id"},
      {{"/p", "4711"}, "/p 4711: cannot open the X display"},  // DISPLAY is empty here
  };
  for (const Case& c : cases) {
    SaverProcess saver;
    saver.captureErrors = true;
    ASSERT_TRUE(saver.Start(c.args, Env({"DISPLAY="}), folder_.path));
    EXPECT_EQ(saver.Wait(20), 1) << c.args[0];
    std::string errors = saver.ErrorOutput();
    EXPECT_EQ(errors.rfind("ketra3d-saver: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(saver.Output(), "");
  }
}

// The user's frame cap holds where presentation does not wait for retrace
// (nothing waits headless): with a cap of 20, five seconds present about 100
// frames and use far less than a core; without a cap, many more frames.
TEST_F(SaverEndToEnd, FrameCapLimitsFramesAndProcessorTime) {
  struct Case {
    uint32_t cap;
    double minPerFiveSeconds, maxPerFiveSeconds;
  };
  for (const Case& c : {Case{20, 90, 110}, Case{0, 200, 1e9}}) {
    std::filesystem::create_directories(folder_.path + "/config/ketra3d");
    char value[16];
    std::snprintf(value, sizeof(value), "%08x", c.cap);
    std::ofstream(folder_.path + "/config/ketra3d/registry.ini")
        << "[Software\\Ketra\\3D Saver]\nFrameCap=dword:" << value << "\n";
    SaverProcess saver;
    UseSaverWithoutScene(saver);
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1",
                                          "XDG_RUNTIME_DIR=" + folder_.path,
                                          "XDG_CONFIG_HOME=" + folder_.path + "/config", "KETRA3D_STATS=1"};
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(saver.Start({"/t"}, env, folder_.path));
    usleep(1500000);  // start-up
    long cpuBefore = saver.CpuTicks();
    usleep(5000000);
    long cpuAfter = saver.CpuTicks();
    double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    kill(saver.pid, SIGTERM);
    ASSERT_EQ(saver.Wait(20), 0);
    std::string out = saver.Output();
    long frames = 0;
    double firstFrame = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "frames: %ld\nfirst_frame_seconds: %lf", &frames, &firstFrame), 2) << out;
    // Frames from the first one to the stop, counted per five seconds.
    double perFive = static_cast<double>(frames) * 5.0 / (runSeconds - firstFrame);
    EXPECT_GE(perFive, c.minPerFiveSeconds) << "cap " << c.cap << ": " << out;
    EXPECT_LE(perFive, c.maxPerFiveSeconds) << "cap " << c.cap << ": " << out;
    if (c.cap != 0) {
      double cores = static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK)) / 5.0;
      EXPECT_LT(cores, 0.4) << "cap " << c.cap << " used " << cores << " of a core";
    }
  }
}

// While the display's power is off (here read from the power hook's file in
// place of the X server's DPMS level) nothing is drawn and the processor
// rests; when it is back, the scene goes on from where it stopped instead of
// jumping ahead by the time it slept.
TEST_F(SaverEndToEnd, DisplayPoweredOffDrawsNothingAndTheSceneDoesNotJump) {
  std::filesystem::create_directories(folder_.path + "/config/ketra3d");
  std::ofstream(folder_.path + "/config/ketra3d/registry.ini") << "[Software\\Ketra\\3D Saver]\nFrameCap=dword:00000014\n";
  const std::string power = folder_.path + "/power";
  auto setPower = [&](const char* level) { std::ofstream(power) << level << "\n"; };
  setPower("on");
  SaverProcess saver;
  UseSaverWithoutScene(saver);
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1",
                                        "XDG_RUNTIME_DIR=" + folder_.path, "XDG_CONFIG_HOME=" + folder_.path + "/config",
                                        "KETRA3D_STATS=1", "KETRA3D_DISPLAY_POWER=" + power};
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(saver.Start({"/t"}, env, folder_.path));
  usleep(2000000);
  setPower("off");
  usleep(1000000);  // noticed within half a second
  long cpuBefore = saver.CpuTicks();
  usleep(3000000);
  long cpuAfter = saver.CpuTicks();
  setPower("on");
  usleep(2000000);
  double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  kill(saver.pid, SIGTERM);
  ASSERT_EQ(saver.Wait(20), 0);
  std::string out = saver.Output();
  long frames = 0;
  double firstFrame = 0, sceneSeconds = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "frames: %ld\nfirst_frame_seconds: %lf", &frames, &firstFrame), 2) << out;
  size_t at = out.find("scene_seconds: ");
  ASSERT_NE(at, std::string::npos) << out;
  sceneSeconds = std::strtod(out.c_str() + at + 15, nullptr);
  const double playing = runSeconds - firstFrame;  // about 7 s, 4 of them with the display off
  EXPECT_LT(sceneSeconds, playing - 3.0) << "the scene advanced while the display was off: " << out;
  EXPECT_GT(sceneSeconds, playing - 5.0) << "the scene did not go on when the display was on: " << out;
  // Frames only while on, at the cap's 20 a second.
  EXPECT_LT(static_cast<double>(frames), (playing - 3.0) * 20 * 1.15) << out;
  EXPECT_GT(static_cast<double>(frames), (playing - 5.0) * 20 * 0.85) << out;
  double cores = static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK)) / 3.0;
  EXPECT_LT(cores, 0.1) << "the saver worked while the display was off";
}

// SDL's dummy driver has no GL: neither the window nor the device can be
// made, so the loop has nothing to draw and no window to close. It waits
// instead of spinning, and SIGTERM or SIGINT still end it normally.
TEST_F(SaverEndToEnd, RunWithoutWindowOrDeviceWaitsAndEndsOnAStopSignal) {
  struct Case {
    const char* mode;
    int signal;
  };
  for (const Case& c : {Case{"/t", SIGTERM}, Case{"/s", SIGINT}}) {
    SaverProcess saver;
    UseSaverWithoutScene(saver);
    ASSERT_TRUE(saver.Start({c.mode}, Env({"SDL_VIDEODRIVER=dummy"}), folder_.path));
    EXPECT_TRUE(SettlesToWaiting(saver, 20)) << c.mode << " spins";
    kill(saver.pid, c.signal);
    EXPECT_EQ(saver.Wait(20), 0) << c.mode;
  }
}

}  // namespace
