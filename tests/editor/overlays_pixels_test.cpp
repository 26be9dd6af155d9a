// The editor's overlays drawn on the headless device through Scene::Render:
// the grid's two colours in the plane y = 0, the selected node's white box,
// the gizmo's axis colours and its half-intensity pass through an occluder,
// and nothing of them while playing or when the aids are not asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "editor/cube_capture.h"
#include "editor/editor_overlays.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "platform/file_io.h"
#include "render/dds.h"
#include "scene/render_queue.h"
#include "../support/temp_folder.h"
#include "scene/scene.h"
#include "view_types.h"

namespace {
constexpr uint32_t kW = 640, kH = 480;

// A test type drawing a red square of lines in the plane x = 5, facing the
// origin from +X: what the +X face of a capture from the origin must show.
class RedWall : public Block {
 public:
  static const NodeTypeInfo& Type() {
    static const NodeType<RedWall> type({.typeName = "RedWall",
                                         .className = "GeomObj",
                                         .panelGroup = "Test",
                                         .buttonCaption = "RedWall",
                                         .guiFile = "RedWall_GUI.txt",
                                         .dialogName = "IDD_RedWall",
                                         .canCopy = true,
                                         .rendersWhenPlaying = true,
                                         .hasPosition = true,
                                         .hasScale = true,
                                         .hasRotation = true});
    return type;
  }
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override { RegisterRender(0); }
  void Release() override { UnregisterRender(); }
  int Render(int, int) override {
    TransformGizmo::Vertex lines[2 * 121];
    for (int i = 0; i <= 120; ++i) {
      float y = -3.0f + 0.05f * float(i);
      lines[2 * i] = {5, y, -3, 0xffff0000u};
      lines[2 * i + 1] = {5, y, 3, 0xffff0000u};
    }
    DrawEditorLines(Services().device, lines, 121, true);
    return 0;
  }
};

const TypeRegistry& WallRegistry() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    r.AddNodeType(RedWall::Type());
    return r;
  }();
  return registry;
}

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

TEST_F(OverlayPixelsTest, CubeMapCaptureDrawsSixFacesWithoutAidsAndRestoresTheDevice) {
  Scene walls(WallRegistry(), headless->services);
  SceneEditor wallEditor(walls, *gui);
  AttachEditorOverlays(wallEditor);  // the aids are there, and must stay out of the capture
  walls.AddNode(walls.CreateNode("RedWall"));
  walls.View().xc = walls.View().yc = walls.View().zc = 0;
  RenderDevice& d = headless->device;
  const Float4x4 view = d.GetView(), projection = d.GetProjection();
  TempFolder folder("cube_capture_");
  const std::string path = folder.path + "/cubemap.dds";
  std::string error;
  ASSERT_TRUE(CaptureCubeMap(walls, path, &error)) << error;

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  DdsImage image;
  ASSERT_EQ(ReadDds(bytes.data(), bytes.size(), image), DdsError::kNone);
  EXPECT_EQ(image.kind, DdsKind::kCube);
  EXPECT_EQ(image.width, kCubeCaptureEdge);
  EXPECT_EQ(image.height, kCubeCaptureEdge);
  int red[6] = {}, grey[6] = {};
  for (uint32_t face = 0; face < 6; ++face) {
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DdsSurfaceToRgba(image, face, 0, rgba));
    for (size_t i = 0; i < rgba.size(); i += 4) {
      uint32_t c = uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
      red[face] += Near(c, 0xff0000);
      grey[face] += Near(c, kGridColour, 8) || Near(c, kGridAxisColour, 8);
    }
  }
  // The wall fills the middle of +X (a 90-degree view: 6 units wide at 5
  // away, some 150 pixels square of lines) and shows on no other face; no
  // grid anywhere.
  EXPECT_GT(red[0], int(kCubeCaptureEdge * kCubeCaptureEdge / 5));
  for (int face = 1; face < 6; ++face) EXPECT_EQ(red[face], 0) << "face " << face;
  for (int face = 0; face < 6; ++face) EXPECT_EQ(grey[face], 0) << "face " << face;
  // The device is as it was: transforms, render target, viewport.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(d.GetView().m[r][c], view.m[r][c]);
      EXPECT_EQ(d.GetProjection().m[r][c], projection.m[r][c]);
    }
  EXPECT_EQ(d.RenderTargetDepth(), 0);
  EXPECT_EQ(d.GetViewport().width, kW);
  walls.Clear();
}

}  // namespace
