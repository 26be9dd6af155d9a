// The SaverController's cross-fade drawn headless: each camera's frame is
// stood in for by a clear of its own colours; at the shot change the last
// frame (red over green) is copied and drawn over the new shot's blue,
// fully at first, half after one second, not at all after two.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "nodes/all_types.h"
#include "nodes/camera/static_camera.h"
#include "render/render_device.h"
#include "nodes/logic/saver_controller.h"
#include "scene/scene.h"
#include "scene/type_registry.h"

namespace {

constexpr uint32_t kW = 128, kH = 96;
constexpr float kStep = 1.0f / 64;

class CameraFade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    headless_ = new HeadlessServices("camera fade test", kW, kH);
    ASSERT_TRUE(headless_->ready);
    // The back buffer's size is the device's to choose.
    GpuViewport viewport = headless_->device.GetViewport();
    w_ = int(viewport.width), h_ = int(viewport.height);
    ASSERT_GT(w_, 8);
    ASSERT_GT(h_, 8);
  }
  static void TearDownTestSuite() {
    delete headless_;
    headless_ = nullptr;
    VideoShutdown();
  }

  // What a camera's frame looks like: "a" red over green, "b" all blue.
  void DrawFrame(Scene& scene, SaverController& controller) {
    RenderDevice& d = headless_->device;
    SceneNode* shot = controller.index >= 0 ? controller.playlist[size_t(controller.index)].node : nullptr;
    d.BeginScene();
    if (shot != nullptr && shot->GetName()[0] == 'a') {
      GpuRect top{0, 0, w_, h_ / 2}, bottom{0, h_ / 2, w_, h_};
      d.Clear(1, &top, kClearTarget | kClearZBuffer, 0xFFFF0000u, 1, 0);
      d.Clear(1, &bottom, kClearTarget | kClearZBuffer, 0xFF00FF00u, 1, 0);
    } else {
      d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FFu, 1, 0);
    }
    scene.Render(true);
    d.EndScene();
  }

  static uint32_t Pixel(int x, int y) { return BackBufferPixel(*headless_->device.Device(), uint32_t(x), uint32_t(y)); }

  static int Channel(uint32_t argb, int shift) { return int(argb >> shift & 0xFF); }

  static inline HeadlessServices* headless_ = nullptr;
  static inline int w_ = 0, h_ = 0;
};

TEST_F(CameraFade, LastFrameOfTheShotFadesOutOverTwoSeconds) {
  std::srand(3);
  Scene scene{ProgramTypes(), headless_->services};
  scene.Initialise();
  auto* controller = static_cast<SaverController*>(scene.CreateNode("SaverController"));
  scene.AddNode(controller);
  ASSERT_GE(controller->fadeTexture.index, 0) << "the fade target exists once a device does";
  for (const char* name : {"a", "b"}) {
    auto* camera = static_cast<StaticCamera*>(scene.CreateNode("StaticCamera"));
    camera->SetName(name);
    camera->time = name[0] == 'a' ? 3.0f : 10.0f;  // "a" outlasts any fade into it
    scene.AddNode(camera);
  }
  scene.StartPlaying();
  // Frames until shot "a" is on, then until it ends.
  int frames = 0;
  auto current = [&] { return controller->playlist[size_t(controller->index)].node->GetName()[0]; };
  do {
    scene.Update(kStep);
    DrawFrame(scene, *controller);
    ASSERT_LT(++frames, 64 * 30);
  } while (current() != 'a');
  while (current() == 'a') {
    DrawFrame(scene, *controller);
    scene.Update(kStep);
    ASSERT_LT(++frames, 64 * 30);
  }
  ASSERT_EQ(controller->fadeAlpha, 1);
  DrawFrame(scene, *controller);
  // The still of "a" covers the whole view, upright.
  for (int x : {2, w_ / 2, w_ - 3}) {
    EXPECT_EQ(Pixel(x, 4) & 0xFFFFFF, 0xFF0000u) << x;
    EXPECT_EQ(Pixel(x, h_ - 5) & 0xFFFFFF, 0x00FF00u) << x;
  }
  for (int i = 0; i < 64; ++i) scene.Update(kStep);
  DrawFrame(scene, *controller);
  uint32_t half = Pixel(w_ / 2, 4);
  EXPECT_NEAR(Channel(half, 16), 128, 4) << std::hex << half;
  EXPECT_NEAR(Channel(half, 0), 128, 4) << std::hex << half;
  EXPECT_EQ(Channel(half, 8), 0);
  for (int i = 0; i < 64; ++i) scene.Update(kStep);
  DrawFrame(scene, *controller);
  EXPECT_EQ(Pixel(w_ / 2, 4) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(w_ / 2, h_ - 5) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
