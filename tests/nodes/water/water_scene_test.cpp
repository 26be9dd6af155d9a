// A scene file holding every sky and water type (tests/data/water/water.xml,
// written by make_fixtures.py from the file's conventions) loads with
// nothing skipped, gives each type the values written, and is saved again
// byte for byte. No device: the types load and save without one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "nodes/model/model.h"
#include "nodes/water/flat_ocean.h"
#include "nodes/water/ocean.h"
#include "nodes/water/proj_texture.h"
#include "nodes/water/sky_box.h"
#include "platform/file_io.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The fixture is read twice per test: once as raw bytes for the byte-for-byte comparison, and once
// through the scene loader.
const std::string kFixture = KETRA_TEST_DATA "/water/water.xml";

class WaterScene : public ::testing::Test {
 protected:
  // Each test starts from a fresh, initialised scene. The raw file text is kept so that
  // SavesByteForByte compares against exactly what was loaded. A load that does not return
  // kSceneLoaded stops the test and prints the report's error.
  void SetUp() override {
    scene_.Initialise();
    ASSERT_TRUE(ReadWholeFile(kFixture, bytes_, nullptr));
    text_.assign(bytes_.begin(), bytes_.end());
    ASSERT_EQ(scene_.LoadScene(kFixture.c_str(), &report_), kSceneLoaded) << report_.error;
  }
  template <class T>
  T* Find(const char* name) {
    // The cast gives null when no node has that name or the node is of another type, so every
    // caller asserts non-null before touching fields.
    return dynamic_cast<T*>(scene_.FindNodeByName(name));
  }

  DevicelessServices services_;
  // services_ is declared above scene_, so it is constructed first and already exists when the
  // scene is given it.
  Scene scene_{ProgramTypes(), services_};
  SceneLoadReport report_;
  std::vector<uint8_t> bytes_;
  std::string text_;
};

TEST_F(WaterScene, EveryTypeLoadsWithNothingSkipped) {
  // The streamed message is evaluated only when the expectation fails, so issues[0] is read only
  // when the list is not empty.
  EXPECT_TRUE(report_.issues.empty()) << report_.issues[0].typeName;
  // Nodes and gfx entries are counted separately: four nodes and two gfx entries. The object list
  // holds the four nodes in the order the loop below checks.
  EXPECT_EQ(report_.nodesRead, 4);
  EXPECT_EQ(report_.gfxRead, 2);
  ASSERT_EQ(scene_.ObjectCount(), 4);
  const char* types[] = {"SkyBox", "FlatOcean", "Ocean", "Model"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(scene_.ObjectAt(i)->GetTypeInfo().TypeName(), types[i]);
}

TEST_F(WaterScene, EachTypeTakesTheValuesWritten) {
  auto* sky = Find<SkyBox>("Sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_FLOAT_EQ(sky->power, 0.75f);
  EXPECT_STREQ(sky->sideFiles[0], "sky_ft.png");
  EXPECT_STREQ(sky->sideFiles[5], "sky_dn.png");
  EXPECT_FLOAT_EQ(sky->rotation.m[0][2], -1);

  auto* flat = Find<FlatOcean>("Flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_STREQ(flat->Cubemap.file, "sea_cube.dds");
  EXPECT_FLOAT_EQ(flat->Water_color.a, 0.9f);
  EXPECT_TRUE(flat->Transparency);
  EXPECT_FLOAT_EQ(flat->Falloff, 0.55f);
  EXPECT_EQ(flat->Octaves, 6);

  auto* waves = Find<Ocean>("Waves");
  ASSERT_NE(waves, nullptr);
  EXPECT_STREQ(waves->foam.folder, "Data/Textures/Foam/");
  EXPECT_FLOAT_EQ(waves->Env_color.g, 0.625f);
  EXPECT_FLOAT_EQ(waves->OffsetY, -0.25f);
  EXPECT_TRUE(waves->UseFog);
  EXPECT_FLOAT_EQ(waves->fog_begin, 40);
  ASSERT_EQ(waves->modifiers.size(), 1u);
  // The projected texture is reached through the ocean's modifier list rather than by name, so its
  // type is checked with a cast.
  auto* decal = dynamic_cast<ProjTexture*>(waves->modifiers[0]);
  ASSERT_NE(decal, nullptr);
  EXPECT_STREQ(decal->second_layer_name, "ripples.ifl");
  EXPECT_TRUE(decal->use_secondLayer);
  EXPECT_FLOAT_EQ(decal->x, 12.5f);
  EXPECT_FLOAT_EQ(decal->sec_layer_tile, 3);

  auto* rock = Find<Model>("Rock");
  ASSERT_NE(rock, nullptr);
  ASSERT_EQ(rock->subMaterials.size(), 1u);
  EXPECT_FLOAT_EQ(rock->subMaterials[0].AlphaRef, 0.25f);
  ASSERT_EQ(rock->modifiers.size(), 1u);
  EXPECT_STREQ(rock->modifiers[0]->GetTypeInfo().TypeName(), "Reflection");
  // The scene index must list the rock, the same node pointer found by name, under
  // ReflectedGeometry, alongside the Reflection modifier loaded on it.
  const std::vector<SceneNode*>* mirrored = scene_.Index().Find("ReflectedGeometry");
  ASSERT_NE(mirrored, nullptr);
  ASSERT_EQ(mirrored->size(), 1u);
  EXPECT_EQ((*mirrored)[0], rock);
}

TEST_F(WaterScene, SavesByteForByte) {
  const std::string saved = scene_.SaveSceneToText();
  EXPECT_EQ(saved.size(), text_.size());
  if (saved != text_) {
    size_t at = 0;
    while (at < saved.size() && at < text_.size() && saved[at] == text_[at]) ++at;
    ADD_FAILURE() << "first difference at byte " << at << ": saved \"" << saved.substr(at, 80) << "\"\nfixture \""
                  << text_.substr(at, 80) << "\"";
  }
}

}  // namespace
