// The editor shell's camera navigation (one frame's input against the view)
// and the program itself run headless on a small scene: it loads, draws,
// honours the frame count and screenshot hooks, and prints its trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "editor/editor_shell.h"
#include "platform/input_devices.h"

namespace {

TEST(EditorNavigation, OneFrameOfInputMovesTheView) {
  struct Case {
    const char* what;
    bool right, middle, shift;
    int relX, relY;
    float wheel;
    uint8_t key;
    bool overGui, keysFree;
    float seconds;
    Viewpoint expected;  // from eye (0, 0, 0), alpha 90 (looking along +z), betta 0
  } cases[] = {
      {"right drag turns", true, false, false, 8, -4, 0, 0, false, true, 0, {0, 0, 0, 88, 1}},
      {"turning stops short of straight up", true, false, false, 0, -1000, 0, 0, false, true, 0, {0, 0, 0, 90, 89}},
      {"middle drag slides", false, true, false, 10, 5, 0, 0, false, true, 0, {-0.2f, 0.1f, 0, 90, 0}},
      {"right drag with Shift slides", true, false, true, 10, 0, 0, 0, false, true, 0, {-0.2f, 0, 0, 90, 0}},
      {"a wheel notch moves along the view", false, false, false, 0, 0, 120, 0, false, true, 0, {0, 0, 1, 90, 0}},
      {"over a panel the mouse moves nothing", true, true, false, 8, 8, 120, 0, true, true, 0, {0, 0, 0, 90, 0}},
      {"up arrow moves forward", false, false, false, 0, 0, 0, kKeyUp, false, true, 0.5f, {0, 0, 4, 90, 0}},
      {"Shift makes keys faster", false, false, true, 0, 0, 0, kKeyUp, false, true, 0.5f, {0, 0, 12, 90, 0}},
      {"right arrow strafes", false, false, false, 0, 0, 0, kKeyRight, false, true, 0.25f, {2, 0, 0, 90, 0}},
      {"page up rises", false, false, false, 0, 0, 0, 201, false, true, 0.25f, {0, 2, 0, 90, 0}},
      {"keys held by a widget move nothing", false, false, false, 0, 0, 0, kKeyUp, false, false, 0.5f, {0, 0, 0, 90, 0}},
  };
  // Worked numbers from the table: a right drag of 8 by -4 gives alpha 90 - 8 × 0.25 = 88 and
  // betta 1. A slide of 10 by 5 moves 0.02 per pixel, to (-0.2, 0.1). A wheel notch of 120 moves
  // one unit. The arrows move 8 units a second, so 0.5 s gives 4, and Shift triples that to 12.
  // Betta stops at 89.
  for (const Case& c : cases) {
    // Each case starts from the eye at the origin with alpha 90.
    Viewpoint view;
    view.alpha = 90;
    InputState input;
    // Index 1 of buttons is the right button and index 2 the middle one, as the case fields set
    // them.
    input.buttons[1] = c.right, input.buttons[2] = c.middle;
    input.held[kKeyLeftShift] = c.shift;
    input.wheel = c.wheel;
    if (c.key != 0) input.held[c.key] = true;
    // overGui set keeps the mouse from moving the view, and keysFree false keeps the keys from
    // moving it.
    NavigateView(view, input, c.relX, c.relY, c.seconds, c.overGui, c.keysFree);
    EXPECT_NEAR(view.xc, c.expected.xc, 1e-4f) << c.what;
    EXPECT_NEAR(view.yc, c.expected.yc, 1e-4f) << c.what;
    EXPECT_NEAR(view.zc, c.expected.zc, 1e-4f) << c.what;
    EXPECT_NEAR(view.alpha, c.expected.alpha, 1e-4f) << c.what;
    EXPECT_NEAR(view.betta, c.expected.betta, 1e-4f) << c.what;
  }
}

// A scene of two models in the folder the program runs in.
const char* kScene = R"(<?xml version="1.0" encoding="UTF-8"?>
  <Scene>
    <xc val="0.000000"></xc>
    <yc val="4.000000"></yc>
    <zc val="-10.000000"></zc>
    <alpha val="90.000000"></alpha>
    <betta val="-15.000000"></betta>
    <folder_index val="0"></folder_index>
    <SceneObjects>
      <Node>
        <Name val="Rock"></Name>
        <Type val="Model"></Type>
        <Properties>
          <x val="-2.000000"></x>
        </Properties>
      </Node>
      <Node>
        <Name val="Stone"></Name>
        <Type val="Model"></Type>
        <Properties>
          <x val="2.000000"></x>
        </Properties>
      </Node>
    </SceneObjects>
  </Scene>
)";

TEST(EditorProgram, RunsHeadlessOnASceneWithTheTestHooks) {
  TempFolder folder("editor_program_");
  ASSERT_FALSE(folder.path.empty());
  // The scene goes into the temporary folder, and the program runs from there with demo.xml as its
  // only argument.
  std::ofstream(folder.path + "/demo.xml") << kScene;
  const std::string shot = folder.path + "/shot.png";
  // The offscreen video driver lets the program run with no display. The other variables ask for 3
  // frames, statistics, the editor trace and a screenshot at the given path.
  CommandResult r = RunCommand("cd " + Quote(folder.path) +
                               " && SDL_VIDEODRIVER=offscreen KETRA3D_FRAMES=3 KETRA3D_STATS=1 KETRA3D_EDITOR_TRACE=1"
                               " KETRA3D_SCREENSHOT=" + Quote(shot) + " " + Quote(ToolPath("ketra3d-editor")) + " demo.xml");
  ASSERT_EQ(r.status, 0) << r.output;
  // "objects 2" matches the two nodes in kScene, and "frames: 3" matches the requested count.
  EXPECT_NE(r.output.find("objects 2\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("file "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("frames: 3\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("scene_load_seconds: "), std::string::npos) << r.output;
  // The test checks only that the screenshot file was written.
  std::ifstream png(shot, std::ios::binary);
  EXPECT_TRUE(png.good());
}

TEST(EditorProgram, RefusesExtraArguments) {
  CommandResult r = RunTool("ketra3d-editor", "a.xml b.xml");
  // Two scene files are one argument too many: the program exits with status 2 and prints a usage
  // line.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage: ketra3d-editor"), std::string::npos) << r.output;
}

}  // namespace
