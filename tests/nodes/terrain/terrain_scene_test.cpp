// The hand-written terrain scene (tests/data/terrain, written by make_fixtures.py from the
// element tables): it loads with nothing skipped, its values arrive where they belong, and saved
// again it comes out byte for byte; the huge-grid file is refused without allocating.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terra_hide.h"
#include "nodes/terrain/terrain.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Fixture folder with a trailing slash, so a file name can be appended directly.
const std::string kFolder = KETRA_TEST_DATA "/terrain/";

// Records a non-fatal failure naming the path if the read fails, so the test goes on with whatever
// the vector holds and fails later at the load or the comparison.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes, nullptr)) << path;
  return std::string(bytes.begin(), bytes.end());
}

// Each test gets a fresh scene on DevicelessServices, so no GPU is needed. `offline` is declared
// before `scene` because the scene takes it in its constructor, and members are built in
// declaration order.
class TerrainScene : public ::testing::Test {
 protected:
  TerrainScene() { scene.Initialise(); }
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

TEST_F(TerrainScene, TheHandWrittenSceneLoadsWholeAndSavesByteForByte) {
  const std::string text = ReadText(kFolder + "terrain_scene.xml");
  SceneLoadReport report;
  // The report counts what the loader read: two Terrain nodes and four GFX modifiers (three on the
  // ground, one TerraHide on the second node).
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size(), &report), kSceneLoaded);
  EXPECT_TRUE(report.issues.empty());
  EXPECT_EQ(report.nodesRead, 2);
  EXPECT_EQ(report.gfxRead, 4);
  ASSERT_EQ(scene.ObjectCount(), 2);

  auto* ground = dynamic_cast<Terrain*>(scene.ObjectAt(0));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->LoadError(), "");
  EXPECT_EQ(ground->NumX, 5);
  EXPECT_EQ(ground->NumZ, 4);
  EXPECT_FLOAT_EQ(ground->sizeX, 40);
  EXPECT_FLOAT_EQ(ground->cellZ, 10);
  // Slot 0 is the built-in base, so the file's two materials land in slots 1 and 2.
  ASSERT_EQ(ground->TextureCount(), 3);
  EXPECT_STREQ(ground->textures[1].fileName, "sand.png");
  EXPECT_STREQ(ground->textures[2].fileName, "rock.png");
  EXPECT_EQ(ground->Cell(1, 1).textureIndex, 0);
  EXPECT_FLOAT_EQ(ground->Cell(3, 1).height, 4);
  EXPECT_FLOAT_EQ(ground->Cell(0, 3).height, -1);
  EXPECT_FLOAT_EQ(ground->fogColour[2], 0.75f);
  EXPECT_FLOAT_EQ(ground->fogDistance, 120);
  EXPECT_TRUE(ground->fogEnabled);
  ASSERT_EQ(ground->modifiers.size(), 3u);

  auto* decals = dynamic_cast<Decals*>(ground->modifiers[0]);
  ASSERT_NE(decals, nullptr);
  ASSERT_EQ(decals->decals.size(), 2u);
  EXPECT_FLOAT_EQ(decals->decals[0].angle, 30);
  EXPECT_FLOAT_EQ(decals->decals[1].z, -6.25f);
  EXPECT_FLOAT_EQ(decals->decals[1].alpha, 0.5f);
  EXPECT_STREQ(decals->decals[1].texName, "crater.png");
  // The decal's height is not stored in the file; it is filled in from the terrain surface during
  // the load's Update.
  EXPECT_FLOAT_EQ(decals->decals[0].y, ground->HeightAt(-4, 3));  // built by the load's Update

  auto* grass = dynamic_cast<Grass*>(ground->modifiers[1]);
  ASSERT_NE(grass, nullptr);
  ASSERT_EQ(grass->layers.size(), 1u);
  EXPECT_STREQ(grass->layers[0].texName, "blades.png");
  EXPECT_FLOAT_EQ(grass->layers[0].MaxHgt, 2.5f);
  EXPECT_FLOAT_EQ(grass->layers[0].MinWd, 0.5f);
  EXPECT_EQ(grass->layers[0].density[6], 5);
  // 24 blades at four triangles each gives the 96 in the chunk.
  EXPECT_EQ(Grass::BladeCount(grass->layers[0]), 24);
  EXPECT_EQ(grass->layers[0].chunks[0].triangleCount, 4 * 24);
  EXPECT_EQ(grass->selectedLayer, 0);
  EXPECT_NE(dynamic_cast<GlobalShadow*>(ground->modifiers[2]), nullptr);

  auto* hidden = dynamic_cast<Terrain*>(scene.ObjectAt(1));
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->fogEnabled);
  EXPECT_FLOAT_EQ(hidden->scale[0], 2);
  ASSERT_EQ(hidden->modifiers.size(), 1u);
  EXPECT_NE(dynamic_cast<TerraHide*>(hidden->modifiers[0]), nullptr);
  // Attaching TerraHide suppresses only its own terrain; the ground's flag stays clear.
  EXPECT_TRUE(hidden->renderSuppressed);
  EXPECT_FALSE(ground->renderSuppressed);

  // The round trip compares whole texts, so any change to element order or number formatting in
  // saving must be matched in the fixture file.
  EXPECT_EQ(scene.SaveSceneToText(), text);
}

TEST_F(TerrainScene, AFileAskingFor100000By100000PointsIsRefusedNotAllocated) {
  const std::string text = ReadText(kFolder + "huge_grid.xml");
  // A refused grid does not fail the scene load; the refusal is kept on the node as its LoadError.
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  auto* t = dynamic_cast<Terrain*>(scene.ObjectAt(0));
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->LoadError().find("grid of 100000 x 100000 points"), std::string::npos) << t->LoadError();
  EXPECT_LE(t->cells.size(), size_t(kTerrainMaxPoints));
  // The default 18-point grid made at creation survives the refused request.
  EXPECT_EQ(t->NumX, 18);
}

TEST_F(TerrainScene, GrassDensitiesFromAFileAreClampedAndBladesCapped) {
  std::string cells;
  // Four cells for a 2 x 2 grid, but only three Intencity values follow.
  for (int i = 0; i < 4; ++i) cells += "<LandCell><Height val=\"0\"/></LandCell>";
  std::string text =
      "<Scene><SceneObjects><Node><Name val=\"t\"/><Type val=\"Terrain\"/><Properties>"
      "<sizeX val=\"2\"/><sizeZ val=\"2\"/><NumX val=\"2\"/><NumZ val=\"2\"/>" + cells +
      "</Properties><GFX><Type val=\"Grass\"/><Properties><Grass><Intencity val=\"2000000000\"/>"
      "<Intencity val=\"-7\"/><Intencity val=\"3\"/></Grass></Properties></GFX></Node></SceneObjects></Scene>";
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  auto* grass = dynamic_cast<Grass*>(scene.ObjectAt(0)->modifiers.at(0));
  ASSERT_NE(grass, nullptr);
  // 2000000000 clamps down to kGrassMaxDensity and -7 clamps up to 0; 3 is kept, and the missing
  // fourth defaults to 0.
  const std::vector<int32_t> expected = {kGrassMaxDensity, 0, 3, 0};  // the last point had no element
  EXPECT_EQ(grass->layers[0].density, expected);
  // Blades are the density sum (kGrassMaxDensity + 0 + 3 + 0), at four triangles each.
  EXPECT_EQ(grass->layers[0].chunks[0].triangleCount, 4 * (kGrassMaxDensity + 3));
}

}  // namespace
