// The editor's overlays drawn on the headless device through Scene::Render:
// the grid's two colours in the plane y = 0, the selected node's white box,
// the gizmo's axis colours and its half-intensity pass through an occluder,
// and nothing of them while playing or when the aids are not asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "editor/editor_overlays.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "scene/scene.h"
#include "view_types.h"

namespace {
constexpr uint32_t kW = 640, kH = 480;

int Channel(uint32_t c, int shift) { return int(c >> shift & 255); }
bool Near(uint32_t c, uint32_t want, int tolerance = 12) {
  for (int shift : {16, 8, 0})
    if (std::abs(Channel(c, shift) - Channel(want, shift)) > tolerance) return false;
  return true;
}

class OverlayPixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { headless = new HeadlessServices("editor overlays", kW, kH); }
  static void TearDownTestSuite() {
    delete headless;
    headless = nullptr;
  }
  void SetUp() override {
    if (!headless->ready) GTEST_SKIP() << "no headless device";
    scene = new Scene(BlockRegistry(), headless->services);
    gui = new GuiManager(nullptr, nullptr);
    editor = new SceneEditor(*scene, *gui);
    AttachEditorOverlays(*editor);
    SetCamera(headless->device, {0, 8, -8}, {0, 0, 0});
  }
  void TearDown() override {
    delete editor;
    delete gui;
    delete scene;
  }
  std::vector<uint32_t> Frame(bool aids = true) {
    RenderDevice& d = headless->device;
    d.SetViewport(0, 0, kW, kH);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.BeginScene();
    scene->Render(aids);
    d.EndScene();
    return ReadView(*d.Device(), kW, kH);
  }
  // Whether some pixel within two of where the world point lands has the colour.
  bool ColourNear(const std::vector<uint32_t>& p, Float3 world, uint32_t colour, int tolerance = 12) {
    Float4x4 m = MatrixMultiply(headless->device.GetView(), headless->device.GetProjection());
    float x = world.x * m.m[0][0] + world.y * m.m[1][0] + world.z * m.m[2][0] + m.m[3][0];
    float y = world.x * m.m[0][1] + world.y * m.m[1][1] + world.z * m.m[2][1] + m.m[3][1];
    float w = world.x * m.m[0][3] + world.y * m.m[1][3] + world.z * m.m[2][3] + m.m[3][3];
    int px = int((x / w + 1) * 0.5f * kW), py = int((1 - y / w) * 0.5f * kH);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int qx = px + dx, qy = py + dy;
        if (qx >= 0 && qy >= 0 && qx < int(kW) && qy < int(kH) && Near(p[size_t(qy) * kW + size_t(qx)], colour, tolerance))
          return true;
      }
    return false;
  }
  static HeadlessServices* headless;
  Scene* scene = nullptr;
  GuiManager* gui = nullptr;
  SceneEditor* editor = nullptr;
};
HeadlessServices* OverlayPixelsTest::headless = nullptr;

TEST_F(OverlayPixelsTest, GridLinesInTheirColours) {
  std::vector<uint32_t> p = Frame();
  EXPECT_TRUE(ColourNear(p, {2.5f, 0, 0}, kGridAxisColour));   // the line z = 0
  EXPECT_TRUE(ColourNear(p, {0, 0, 3.5f}, kGridAxisColour));   // the line x = 0
  EXPECT_TRUE(ColourNear(p, {2.5f, 0, 3}, kGridColour));       // z = 3
  EXPECT_TRUE(ColourNear(p, {-4, 0, -2.5f}, kGridColour));     // x = -4
  EXPECT_TRUE(ColourNear(p, {6.5f, 0, 7}, kGridColour));       // the last line, z = 7
  EXPECT_FALSE(ColourNear(p, {2.5f, 0, 2.5f}, kGridColour, 40));  // between lines: background
  EXPECT_FALSE(ColourNear(p, {2.5f, 0, 8}, kGridColour, 40));     // beyond the grid's end
  // No selection: nothing white, no gizmo.
  int white = 0, red = 0;
  for (uint32_t c : p) white += Near(c, 0xffffff), red += Near(c, 0xff0000);
  EXPECT_EQ(white, 0);
  EXPECT_EQ(red, 0);
}

TEST_F(OverlayPixelsTest, SelectedBoxAndGizmo) {
  auto* block = static_cast<Block*>(scene->CreateNode("Block"));
  block->SetPosition(-3, 0.5f, -2);
  scene->AddNode(block);
  editor->Select(block, nullptr);
  std::vector<uint32_t> p = Frame();
  // The box's top edges, from position + bounds.
  EXPECT_TRUE(ColourNear(p, {-3, 1, -2.5f}, 0xffffff));
  EXPECT_TRUE(ColourNear(p, {-2.5f, 1, -2}, 0xffffff));
  EXPECT_TRUE(ColourNear(p, {-3.5f, 0, -2}, 0xffffff));
  // The gizmo at the node: red x, green y, blue z handles, their length
  // from the size the drawing gave the gizmo.
  TransformGizmo& g = editor->Gizmo();
  float reach = g.size * 1.5f;
  ASSERT_NEAR(g.size, 1.1f, 0.3f);
  EXPECT_TRUE(ColourNear(p, {-3 + reach * 0.8f, 0.5f, -2}, 0xff0000, 40));
  EXPECT_TRUE(ColourNear(p, {-3, 0.5f + reach * 0.8f, -2}, 0x00ff00, 40));
  EXPECT_TRUE(ColourNear(p, {-3, 0.5f, -2 + reach * 0.8f}, 0x0000ff, 40));
  // An unpickable node has no box.
  block->pickable = false;
  p = Frame();
  EXPECT_FALSE(ColourNear(p, {-3, 1, -2.5f}, 0xffffff));
}

TEST_F(OverlayPixelsTest, HoveredAxisIsHighlightedAndAnOccludedHandleShowsAtHalfIntensity) {
  auto* block = static_cast<Block*>(scene->CreateNode("Block"));
  scene->AddNode(block);
  editor->Select(block, nullptr);
  TransformGizmo& g = editor->Gizmo();
  Frame();  // the gizmo takes its size for this view as it is drawn
  float reach = g.size * 1.5f;
  g.hover[0] = true;  // as a mouse event over the x handle leaves it
  std::vector<uint32_t> p = Frame();
  EXPECT_TRUE(ColourNear(p, {reach * 0.8f, 0, 0}, 0xffff00, 40));
  EXPECT_FALSE(ColourNear(p, {reach * 0.8f, 0, 0}, 0xff0000, 40));

  // Depth nearer than everything: only the first pass, without the depth
  // test and at half intensity, shows.
  g.hover[0] = false;
  RenderDevice& d = headless->device;
  d.SetViewport(0, 0, kW, kH);
  d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 0.0f, 0);  // everything "nearer"
  d.BeginScene();
  scene->Render(true);
  d.EndScene();
  p = ReadView(*d.Device(), kW, kH);
  EXPECT_TRUE(ColourNear(p, {reach * 0.8f, 0, 0}, 0x7f0000, 20));
  EXPECT_FALSE(ColourNear(p, {reach * 0.8f, 0, 0}, 0xff0000, 20));
}

TEST_F(OverlayPixelsTest, NothingWhilePlayingOrWithoutAids) {
  auto* block = static_cast<Block*>(scene->CreateNode("Block"));
  scene->AddNode(block);
  editor->Select(block, nullptr);
  auto Lit = [](const std::vector<uint32_t>& p) {
    int n = 0;
    for (uint32_t c : p) n += (c & 0xffffff) != 0;
    return n;
  };
  EXPECT_GT(Lit(Frame(true)), 500);
  EXPECT_EQ(Lit(Frame(false)), 0);
  scene->StartPlaying();
  EXPECT_EQ(Lit(Frame(true)), 0);
  scene->StopPlaying();
  EXPECT_GT(Lit(Frame(true)), 500);
}

}  // namespace
