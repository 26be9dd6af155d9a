// The model panel's "Reload textures" on a headless device: a texture file
// changed on disk after the model was loaded is read again into the same
// cache entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/temp_folder.h"
#include "model/emd_mesh.h"
#include "nodes/all_types.h"
#include "nodes/model/model.h"
#include "platform/image_io.h"
#include "scene/scene.h"

namespace {

// The first texel row of the entry as the device holds it.
std::vector<uint8_t> FirstRow(TextureCache& textures, int index) {
  int pitch = 0;
  void* bits = nullptr;
  if (!textures.Lock(index, 0, pitch, bits) || bits == nullptr || pitch <= 0) return {};
  std::vector<uint8_t> row(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + pitch);
  textures.Unlock(index, 0);
  return row;
}

bool WriteSolid(const std::string& path, uint32_t argb) {
  std::vector<uint32_t> pixels(4 * 4, argb);
  return WritePng(path, pixels.data(), 4, 4);
}

TEST(ModelReloadTextures, AChangedTextureFileIsReadAgainIntoItsEntry) {
  HeadlessServices headless("reload textures test", 16, 16);
  ASSERT_TRUE(headless.ready);
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string dir = folder.path + "/";
  std::filesystem::copy_file(KETRA_TEST_DATA "/emd/cube_0305.emd", dir + "cube_0305.emd");
  // The fixture's first material names "stone_s.png" third, looked for beside the model.
  ASSERT_TRUE(WriteSolid(dir + "stone_s.png", 0xFFFF0000));

  Scene scene{ProgramTypes(), headless.services};
  scene.Initialise();
  auto* model = static_cast<Model*>(scene.CreateNode("Model"));
  ASSERT_NE(model, nullptr);
  scene.AddNode(model);
  model->SetModelFile("cube_0305.emd", dir.c_str());
  EmdMesh* mesh = headless.services.meshes.Mesh(model->Mesh());
  ASSERT_NE(mesh, nullptr);
  int index = -1;
  for (int m = 0; m < mesh->GetMaterialCount(); ++m)
    for (int t = 0; t < mesh->Material(m).textureCount; ++t) {
      const TextureRef& ref = mesh->Material(m).textures[t];
      if (std::strcmp(ref.name, "stone_s.png") == 0) index = ref.index;
    }
  ASSERT_GE(index, 0);
  TextureCache& textures = headless.services.textures;
  ASSERT_TRUE(textures.IsLoaded(index));
  const std::vector<uint8_t> red = FirstRow(textures, index);
  ASSERT_FALSE(red.empty());

  ASSERT_TRUE(WriteSolid(dir + "stone_s.png", 0xFF0000FF));
  EXPECT_EQ(FirstRow(textures, index), red);  // nothing is read until asked
  model->ReloadTextures();
  EXPECT_TRUE(textures.IsLoaded(index));
  EXPECT_EQ(mesh->Material(0).textures[2].index, index);
  const std::vector<uint8_t> blue = FirstRow(textures, index);
  ASSERT_EQ(blue.size(), red.size());
  EXPECT_NE(blue, red);
  scene.Clear();
}

}  // namespace
