// Models from ketra3d-import and the demo models generator drawn through
// EmdMesh::RenderFixed on the headless device with counter-clockwise culling
// (the device's default): a surface seen from the side its normals face is
// drawn, seen from behind it is culled. This checks the axis and winding
// conversion on the real device, pixel by pixel.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "model/emd_mesh.h"
#include "render/render_services.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kW = 64, kH = 64;

class ImportRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(MakeTempFolder("ketra_import_render_"));
    const std::string bin = KETRA_BIN_DIR, data = std::string(KETRA_TEST_DATA) + "/import/";
    const std::string out = (*root_ / "out").string();
    for (const std::string& model : {data + "two_bones.gltf", data + "cube.obj"})
      toolsOk_ = toolsOk_ && RunShell("'" + bin + "/ketra3d-import' '" + model + "' '" + out + "' > /dev/null 2>&1") == 0;
    toolsOk_ = toolsOk_ && RunShell("'" + bin + "/ketra3d-content-models' '" + root_->string() + "' > /dev/null") == 0;
    headless_ = new HeadlessServices("import render test", kW, kH);
    ASSERT_TRUE(headless_->ready);
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
    RemoveFolder(root_->string());
    delete root_;
  }

  // The centre pixel (0xRRGGBB) of the model drawn untextured in white,
  // seen from eye toward at.
  uint32_t CentreSeenFrom(EmdMesh& mesh, const Float3& eye, const Float3& at, float farPlane) {
    RenderDevice& d = headless_->device;
    d.SetViewport(0, 0, kW, kH);
    d.LookAt(eye, at, {0, 1, 0});
    d.SetPerspective(60.f, 0.5f, farPlane);
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsZEnable, 0);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    d.SetRenderState(kRsCullMode, kCullCcw);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    mesh.SetTexturing(false);
    mesh.UpdateWorld();
    mesh.RenderFixed();
    d.EndScene();
    return BackBufferPixel(*d.Device(), kW / 2, kH / 2) & 0xFFFFFF;
  }

  static inline fs::path* root_ = nullptr;
  static inline bool toolsOk_ = true;
  static inline HeadlessServices* headless_ = nullptr;
};

TEST_F(ImportRenderTest, FrontFacesFaceTheViewer) {
  ASSERT_TRUE(toolsOk_);
  struct Case {
    const char* model;  // under the temporary folder
    Float3 eye, at;
    float farPlane;
    uint32_t centre;
  };
  // Models are drawn with their box centred on the origin.
  const Case cases[] = {
      // The glTF strip faces glTF's +z: our -z.
      {"out/two_bones.EMD", {0, 0, -5}, {0, 0, 0}, 100, 0xFFFFFF},
      {"out/two_bones.EMD", {0, 0, 5}, {0, 0, 0}, 100, 0x000000},
      // A closed cube: seen from outside on every side, not from inside.
      {"out/cube.EMD", {0, 0, -4}, {0, 0, 0}, 100, 0xFFFFFF},
      {"out/cube.EMD", {4, 0, 0}, {0, 0, 0}, 100, 0xFFFFFF},
      {"out/cube.EMD", {0, 4, 0.01f}, {0, 0, 0}, 100, 0xFFFFFF},
      {"out/cube.EMD", {0, 0, 0}, {0, 0, 1}, 100, 0x000000},
      // Generated scenery: seen from outside; the sky dome only from inside.
      {"Data/Meshes/lighthouse.EMD", {0, 0, -40}, {0, 0, 0}, 200, 0xFFFFFF},
      {"Data/Meshes/rock1.EMD", {6, 0, 0}, {0, 0, 0}, 100, 0xFFFFFF},
      {"Data/Meshes/rock1.EMD", {0, 0, 0}, {0, 0, 1}, 100, 0x000000},
      {"Data/Meshes/island.EMD", {0, 80, -60}, {0, 0, 0}, 400, 0xFFFFFF},
      {"Data/Meshes/island.EMD", {0, -80, 0.01f}, {0, 0, 0}, 400, 0x000000},
      {"Data/Meshes/skydome.EMD", {0, 0, 0}, {0, 0.3f, 1}, 5000, 0xFFFFFF},
      {"Data/Meshes/creature.EMD", {0, 6, 0.01f}, {0, 0, 0}, 100, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " from " + std::to_string(c.eye.x) + "," + std::to_string(c.eye.y) + "," +
                 std::to_string(c.eye.z));
    EmdMesh mesh(headless_->services);
    ASSERT_TRUE(mesh.Load((*root_ / c.model).c_str())) << mesh.LastError();
    EXPECT_EQ(CentreSeenFrom(mesh, c.eye, c.at, c.farPlane), c.centre);
  }
}

}  // namespace
