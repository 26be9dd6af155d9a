// Node base behaviour: Scale, Move, Rotate, names, the common commands, and
// command delivery by name and by folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nodes/all_types.h"
#include "probe_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Creates a Probe through the scene's registry, names it, puts it in a folder (empty by default)
// and adds it to the scene. The cast holds only if "Probe" maps to ProbeNode.
ProbeNode* NewProbe(Scene& scene, const char* name, const char* folder = "") {
  auto* node = static_cast<ProbeNode*>(scene.CreateNode("Probe"));
  node->SetName(name);
  node->SetTreePath(folder);
  scene.AddNode(node);
  return node;
}

// The wanted scale, set on all three axes, is sx plus the first non-zero of a, b, c, clamped to at
// least 0.01. For example, 1 + (-5) = -4 becomes 0.01, and 1 + 0.5 = 1.5 ignores c. With no
// non-zero value the result is plain sx, so 0.005 is kept unclamped.
TEST(SceneNode, ScaleStaysUniform) {
  struct Case {
    float start[3];
    float a, b, c;
    float want;
  } cases[] = {
      {{2, 3, 4}, 0, 0, 0, 2},        // nothing to apply: sx everywhere, no minimum
      {{1, 1, 1}, -5, 0, 0, 0.01f},   // never below 0.01
      {{1, 1, 1}, 0, 0.5f, 2, 1.5f},  // b is the first non-zero value
      {{1, 1, 1}, 0, 0, 2, 3},
      {{1, 1, 1}, 0.25f, 9, 9, 1.25f},
      {{0.005f, 1, 1}, 0, 0, 0, 0.005f},
  };
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  for (const Case& c : cases) {
    // Each case resets the scale and the dirty counter, so the check of 2 proves this particular
    // call set it.
    std::memcpy(node->scale, c.start, sizeof(node->scale));
    node->transformDirty = 0;
    node->Scale(c.a, c.b, c.c);
    EXPECT_FLOAT_EQ(node->scale[0], c.want);
    EXPECT_FLOAT_EQ(node->scale[1], c.want);
    EXPECT_FLOAT_EQ(node->scale[2], c.want);
    EXPECT_EQ(node->transformDirty, 2);
  }
}

// Move adds x and z but subtracts y: (0,0,0) moved by (1,1,1) gives (1,-1,1). After
// SetPosition(5,6,7), a move of (-1,-2,0.5) gives (4,8,7.5).
TEST(SceneNode, MoveRunsYAgainstTheDrag) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  node->transformDirty = 0;
  node->Move(1, 1, 1);
  EXPECT_EQ(node->position[0], 1);
  EXPECT_EQ(node->position[1], -1);
  EXPECT_EQ(node->position[2], 1);
  EXPECT_EQ(node->transformDirty, 2);
  node->SetPosition(5, 6, 7);
  node->Move(-1, -2, 0.5f);
  EXPECT_EQ(node->position[0], 4);
  EXPECT_EQ(node->position[1], 8);
  EXPECT_EQ(node->position[2], 7.5f);
}

// Each case checks one matrix entry after a 90 degree turn. The signs fix the handedness and the
// order of composition; the last two cases combine the X and Y turns.
TEST(SceneNode, RotatePostMultipliesXThenYThenZ) {
  struct Case {
    float ax, ay, az;
    int row, col;
    float want;
  } cases[] = {
      {90, 0, 0, 1, 1, 0}, {90, 0, 0, 1, 2, 1}, {90, 0, 0, 2, 1, -1}, {90, 0, 0, 2, 2, 0},
      {0, 90, 0, 0, 0, 0}, {0, 90, 0, 0, 2, -1}, {0, 90, 0, 2, 0, 1},
      {0, 0, 90, 0, 1, 1}, {0, 0, 90, 1, 0, -1},
      // Rx(90) then Ry(90): row 1 of Rx is (0, 0, 1), times Ry gives (1, 0, 0).
      {90, 90, 0, 1, 0, 1}, {90, 90, 0, 1, 2, 0},
  };
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  for (const Case& c : cases) {
    // Rotate accumulates into the existing matrix, so each case starts again from identity.
    node->rotation = kIdentityMatrix;
    node->transformDirty = 0;
    node->Rotate(c.ax, c.ay, c.az);
    EXPECT_NEAR(node->rotation.m[c.row][c.col], c.want, 1e-6) << c.ax << " " << c.ay << " " << c.az;
    EXPECT_EQ(node->rotation.m[3][3], 1);
    EXPECT_EQ(node->transformDirty, 2);
  }
  // Successive calls accumulate: four quarter turns come back to the identity.
  node->rotation = kIdentityMatrix;
  for (int i = 0; i < 4; ++i) node->Rotate(0, 90, 0);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(node->rotation.m[r][k], kIdentityMatrix.m[r][k], 1e-5);
}

// A 400-character name and tree path are each stored as at most 255 characters. A null name yields
// an empty string.
TEST(SceneNode, NamesAreCutAtTheirField) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  std::string longName(400, 'x');
  node->SetName(longName.c_str());
  node->SetTreePath(longName.c_str());
  EXPECT_EQ(std::strlen(node->GetName()), 255u);
  EXPECT_EQ(std::strlen(node->GetTreePath()), 255u);
  node->SetName(nullptr);
  EXPECT_STREQ(node->GetName(), "");
}

// A new node starts at 2. Each update lowers the counter by one, and it stops at zero: 2, 1, 0, 0
// over three updates.
TEST(SceneNode, UpdateCountsTheTransformDown) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  EXPECT_EQ(node->transformDirty, 2);
  node->Update(0.1f, kSceneUpdateTag);
  EXPECT_EQ(node->transformDirty, 1);
  node->Update(0.1f, kSceneUpdateTag);
  node->Update(0.1f, kSceneUpdateTag);
  EXPECT_EQ(node->transformDirty, 0);
}

// The cases run in sequence on one node, so each one inherits the state the previous case left.
// Words that do not match a command exactly, ignoring case, change nothing. That covers "HideAll",
// the prefix "Hid" and the empty string, which leave the node hidden and active.
TEST(SceneNode, CommonCommandsIgnoreLetterCase) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* node = NewProbe(scene, "n");
  CommandParams params;
  struct Case {
    const char* command;
    bool visible, active;
  } cases[] = {
      {"Hide", false, false}, {"Show", true, false},    {"HIDE", false, false},   {"show", true, false},
      {"hIdE", false, false}, {"Activate", false, true}, {"deactivate", false, false},
      {"ACTIVATE", false, true}, {"HideAll", false, true}, {"Hid", false, true},   {"", false, true},
  };
  for (const Case& c : cases) {
    node->HandleCommand(c.command, 5, params);
    EXPECT_EQ(node->IsVisible(), c.visible) << c.command;
    EXPECT_EQ(node->IsActive(), c.active) << c.command;
  }
  // Must not crash; ProbeNode logs the null as "(null)" before the base ignores it.
  node->HandleCommand(nullptr, 5, params);  // ignored
}

// A node with no modifiers logs only the command. A node with two modifiers stops and restarts
// each one, in list order, pair by pair. The match ignores letter case.
TEST(SceneNode, ResetGfxStopsThenStartsEachModifier) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  ProbeNode* bare = NewProbe(scene, "bare");
  ProbeNode* node = NewProbe(scene, "n");
  for (int i = 0; i < 2; ++i) {
    GfxModifier* gfx = scene.Registry().CreateGfx("ProbeGfx");
    gfx->Attach(*node);
    node->modifiers.push_back(gfx);
  }
  ProbeLog().clear();
  bare->HandleCommand("ResetGFX", 5, CommandParams());
  // The double space comes from the empty first parameter of the default CommandParams.
  EXPECT_EQ(ProbeLog(), std::vector<std::string>{"command bare ResetGFX  5"});  // nothing else happens
  ProbeLog().clear();
  node->HandleCommand("resetgfx", 5, CommandParams());
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"command n resetgfx  5", "gfx stop n", "gfx start n", "gfx stop n",
                                                  "gfx start n"}));
}

// A folder spelled "Stones" and "stones", a node named "Stones" in another folder, two nodes named
// alike but for case, and a controller in the Lights folder. Together they test every delivery
// rule.
class CommandDelivery : public ::testing::Test {
 protected:
  CommandDelivery() : scene(ProbeRegistry(), offline) {
    NewProbe(scene, "Rock", "Stones");
    NewProbe(scene, "Pebble", "stones");
    NewProbe(scene, "Lamp", "Lights");
    NewProbe(scene, "Stones", "Other");  // a node named like a folder
    NewProbe(scene, "Twin", "");
    NewProbe(scene, "twin", "");
    auto* controller = static_cast<ProbeController*>(scene.CreateNode("ProbeController"));
    controller->SetName("Boss");
    controller->SetTreePath("Lights");
    scene.AddNode(controller);
    // Clears the log, so lines logged while the nodes were being built never reach a test.
    ProbeLog().clear();
  }

  // Sets p[0] to "p", so each log line ends "p 5". Clears the log before sending, so the returned
  // list holds only what this one send reached.
  std::vector<std::string> Deliver(const char* target, const char* command = "Hide") {
    ProbeLog().clear();
    CommandParams params;
    std::strcpy(params.p[0], "p");
    scene.SendCommand(target, command, params);
    return ProbeLog();
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// Rock and Pebble sit in the folders "Stones" and "stones", yet only the node named Stones
// receives the command. Lamp's folder is shared with the controller Boss, which comes later in the
// delivery order.
TEST_F(CommandDelivery, ByNameThenByFolder) {
  using Lines = std::vector<std::string>;
  // A name wins over a folder of the same name.
  EXPECT_EQ(Deliver("stones"), (Lines{"command Stones Hide p 5"}));
  EXPECT_EQ(Deliver("ROCK"), (Lines{"command Rock Hide p 5"}));
  // The first node of a name in list order.
  EXPECT_EQ(Deliver("TWIN"), (Lines{"command Twin Hide p 5"}));
  // A folder reaches every node in it, objects before controllers, any case.
  EXPECT_EQ(Deliver("LIGHTS"), (Lines{"command Lamp Hide p 5", "command Boss Hide p 5"}));
  // Controllers are found by name after the objects.
  EXPECT_EQ(Deliver("boss"), (Lines{"command Boss Hide p 5"}));
  // Nothing matches: dropped.
  EXPECT_EQ(Deliver("Nowhere"), Lines{});
  EXPECT_EQ(Deliver(nullptr), Lines{});
}

// "Light" is a prefix of the folder "Lights" but reaches nothing. "Other" holds only the node
// Stones. CommandTargetExists accepts both folder names and node names, ignoring case.
TEST_F(CommandDelivery, FolderBroadcastMatchesWholePathsOnly) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Deliver("Light"), Lines{});
  EXPECT_EQ(Deliver("Other"), (Lines{"command Stones Hide p 5"}));
  EXPECT_TRUE(scene.CommandTargetExists("other"));
  EXPECT_TRUE(scene.CommandTargetExists("pebble"));
  EXPECT_FALSE(scene.CommandTargetExists("Light"));
}

// FindNodeByName also ignores case ("lamp" finds Lamp). Hide and Show delivered by name toggle
// visibility.
TEST_F(CommandDelivery, ByNameHidesTheNode) {
  Deliver("Lamp", "Hide");
  EXPECT_FALSE(scene.FindNodeByName("lamp")->IsVisible());
  Deliver("Lamp", "Show");
  EXPECT_TRUE(scene.FindNodeByName("lamp")->IsVisible());
}

}  // namespace
