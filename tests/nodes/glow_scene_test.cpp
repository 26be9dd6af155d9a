// The particle, billboard and flare types from a scene file written by hand:
// nothing skipped, the values of each type reach its node (rotations, spawn
// values, the billboard list, the modifier's texture and size), and saving
// gives the file back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/flare.h"
#include "nodes/billboards/ptl_flare.h"
#include "nodes/billboards/sun.h"
#include "nodes/particles/particale_box_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The hand-written scene that the load, save and play tests all read.
const std::string kFile = KETRA_TEST_DATA "/glows/glow_scene.xml";

class GlowScene : public ::testing::Test {
 protected:
  // Initialise runs in the fixture's constructor, before any test loads a scene.
  GlowScene() { scene.Initialise(); }
  template <class T>
  T* Node(const char* name) {
    // The cast yields null when no node has the name or the node is of another type. EXPECT_NE
    // only records the failure, so callers still check the result with ASSERT_NE.
    auto* node = dynamic_cast<T*>(scene.FindNodeByName(name));
    EXPECT_NE(node, nullptr) << name;
    return node;
  }
  // The services are declared before scene because members are built in declaration order and
  // scene is constructed with them.
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

TEST_F(GlowScene, LoadsEveryTypeWithNothingSkipped) {
  SceneLoadReport report;
  ASSERT_EQ(scene.LoadScene(kFile.c_str(), &report), kSceneLoaded) << report.error;
  // Besides the load result, nothing may be listed as skipped, and the counts tie the file to 8
  // nodes and 1 graphics entry.
  EXPECT_TRUE(report.issues.empty());
  EXPECT_EQ(report.nodesRead, 8);
  EXPECT_EQ(report.gfxRead, 1);

  auto* smoke = Node<ParticaleEmmiter>("Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_STREQ(smoke->TexName.file, "smoke.png");
  EXPECT_FLOAT_EQ(smoke->Color.b, 0.65f);
  EXPECT_TRUE(smoke->UseAlpha && smoke->UseFog);
  EXPECT_EQ(smoke->NumPerSpawn, 4);
  EXPECT_FLOAT_EQ(smoke->MinRotSpeed, -0.5f);
  EXPECT_FLOAT_EQ(smoke->rotation.m[1][2], 0.5f);
  EXPECT_FLOAT_EQ(smoke->rotation.m[2][1], -0.5f);
  // The technique name is picked from the emitter's flags; here both UseAlpha and UseFog are set.
  EXPECT_STREQ(smoke->TechniqueName(), "ParticaleAlphaFogged");

  auto* spray = Node<ParticaleBoxEmmiter>("Spray");
  ASSERT_NE(spray, nullptr);
  EXPECT_FLOAT_EQ(spray->scale[0], 4);
  EXPECT_FLOAT_EQ(spray->Gravity, 1.5f);

  auto* gulls = Node<ParticaleModelEmmiter>("Gulls");
  ASSERT_NE(gulls, nullptr);
  EXPECT_STREQ(gulls->ModelName, "Gull");
  EXPECT_EQ(gulls->NumPerSpawn, 3);
  EXPECT_FLOAT_EQ(gulls->SpawnMaxConus, 60);
  auto* leaves = Node<ParticaleModelEmmiter>("Leaves");
  ASSERT_NE(leaves, nullptr);
  // The node is fetched through the model emitter type, yet its registered type name is the box
  // variant, so the registry builds that derived type.
  EXPECT_STREQ(leaves->GetTypeInfo().TypeName(), "ParticaleModelBoxEmmiter");
  EXPECT_FLOAT_EQ(leaves->scale[2], 6);

  auto* stars = Node<BillBoards>("Stars");
  ASSERT_NE(stars, nullptr);
  ASSERT_EQ(stars->list.size(), 2u);
  EXPECT_FLOAT_EQ(stars->list[1].x, -4);
  EXPECT_FLOAT_EQ(stars->list[1].size, 1.25f);
  EXPECT_TRUE(stars->bLockYAxis);
  EXPECT_STREQ(stars->TexName, "star.png");
  EXPECT_FLOAT_EQ(stars->init_overall_power, 0.9f);
  EXPECT_FLOAT_EQ(stars->flickerRate, 2);  // computed when loaded

  auto* beacon = Node<Flare>("Beacon");
  ASSERT_NE(beacon, nullptr);
  EXPECT_FLOAT_EQ(beacon->pow, 0.85f);
  EXPECT_FLOAT_EQ(beacon->color.g, 0.8f);
  auto* sun = Node<Sun>("TheSun");
  ASSERT_NE(sun, nullptr);
  EXPECT_FLOAT_EQ(sun->rotation.m[1][2], 0.5f);
  EXPECT_FLOAT_EQ(sun->B, 0.3f);
  EXPECT_FLOAT_EQ(sun->SizeMax, 0.75f);

  SceneNode* lamp = scene.FindNodeByName("Lamp");
  ASSERT_NE(lamp, nullptr);
  ASSERT_EQ(lamp->modifiers.size(), 1u);
  // The glow is a modifier attached to the Lamp node, not a node of its own.
  auto* glow = dynamic_cast<PtLFlare*>(lamp->modifiers[0]);
  ASSERT_NE(glow, nullptr);
  EXPECT_STREQ(glow->TexName, "lamp_glow.png");
  EXPECT_FLOAT_EQ(glow->Size, 4.5f);
}

TEST_F(GlowScene, SavesByteForByte) {
  ASSERT_EQ(scene.LoadScene(kFile.c_str()), kSceneLoaded);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kFile, bytes, nullptr));
  const std::string original(bytes.begin(), bytes.end());
  const std::string saved = scene.SaveSceneToText();
  // Saving must reproduce the file exactly, including whitespace and number formatting.
  EXPECT_EQ(saved, original);
}

TEST_F(GlowScene, PlaysAndStopsWithoutADevice) {
  ASSERT_EQ(scene.LoadScene(kFile.c_str()), kSceneLoaded);
  scene.StartPlaying();
  // 50 updates of 0.04 s are 2 s of play, with rendering driven without a graphics device.
  for (int i = 0; i < 50; ++i) {
    scene.Update(0.04f);
    scene.Render(false);
  }
  auto* spray = Node<ParticaleBoxEmmiter>("Spray");
  EXPECT_GT(spray->aliveCount, 0);
  scene.StopPlaying();
  // Stopping play clears every live particle of the emitter.
  EXPECT_EQ(spray->aliveCount, 0);
}

}  // namespace
