// The light nodes' editor markers drawn headless: each type's marker mesh
// appears at the node while the scene is not playing, only for the selected
// node when helpers are not all shown, and never while playing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "model/emd_markers.h"
#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kW = 128, kH = 96;  // 4:3 like the device's back buffer

class LightMarkers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("light marker test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    char folder[] = "/tmp/ketra_light_marker_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directories("Data/Editor/Meshes");
    std::string error;
    ASSERT_TRUE(WriteEmdMarkers("Data/Editor/Meshes/", error)) << error;
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void SetUp() override {
    scene_.Initialise();
    RenderDevice& device = headless_->device;
    device.SetViewport(0, 0, kW, kH);
    device.LookAt({0, 0, -6}, {0, 0, 0}, {0, 1, 0});
    device.SetPerspective(60, 0.1f, 100);
  }
  // Pixels of the viewport that are not the background after one frame.
  int DrawnPixels() {
    GpuDevice& d = *headless_->device.Device();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene_.Render(false);
    d.EndScene();
    headless_->device.Present();
    int drawn = 0;
    for (uint32_t p : ReadView(d, kW, kH)) drawn += p != 0;
    return drawn;
  }

  static inline HeadlessServices* headless_ = nullptr;
  static inline fs::path folder_, previous_;
  Scene scene_{ProgramTypes(), headless_->services};
};

TEST_F(LightMarkers, EachTypeShowsItsMarkerOnlyOutsidePlay) {
  for (const char* type : {"AmbientLight", "DirectionLight", "PointLight"}) {
    SCOPED_TRACE(type);
    scene_.Clear();
    SceneNode* light = scene_.CreateNode(type);
    scene_.AddNode(light);
    scene_.showAllHelpers = true;
    EXPECT_GT(DrawnPixels(), 20);
    // Helpers of unselected nodes hidden: only a selected light shows.
    scene_.showAllHelpers = false;
    EXPECT_EQ(DrawnPixels(), 0);
    light->SetSelected(true);
    EXPECT_GT(DrawnPixels(), 20);
    scene_.StartPlaying();
    EXPECT_EQ(DrawnPixels(), 0);
    scene_.StopPlaying();
  }
}

}  // namespace
