// The editor's view without drawing: the gizmo's size rule, hover, drag
// planes, scale locks, rotate sign and F10; the view ray and box test from
// known matrices; the pick list and its same-spot cycle; and the mouse entry
// point routing events to gizmo, selection, picking, drag copy and, while
// playing, the controllers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/editor_mouse.h"
#include "editor/picking.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/all_types.h"
#include "view_types.h"

namespace {

constexpr float kDeg = 0.017453292f;

// Where a world point lands in the view, as fractions (x right, y down).
void Screen(const RenderDevice& device, Float3 p, float& fx, float& fy) {
  Float4x4 m = MatrixMultiply(device.GetView(), device.GetProjection());
  float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  fx = (x / w + 1) / 2, fy = (1 - y / w) / 2;
}

Float3 Along(int axis, float d) { return {axis == 0 ? d : 0, axis == 1 ? d : 0, axis == 2 ? d : 0}; }

// [SECTION] Gizmo

TEST(GizmoSize, KeepsItsSizeOnScreen) {
  struct Case {
    Float3 eye, target, gizmo;
    float size;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, 1.1f},    // w = 10
      {{0, 0, -4}, {0, 0, 0}, {0, 0, 0}, 0.5f},     // w = 4
      {{0, 0, -10}, {0, 0, 0}, {0, 0, 5}, 1.6f},    // farther: larger in the world
      {{0, 0, -10}, {0, 0, 0}, {0, 0, -15}, 0.4f},  // behind the eye: |w + 1| with w = -5
  };
  for (const Case& c : cases) {
    RenderDevice device;
    SetCamera(device, c.eye, c.target);
    TransformGizmo gizmo;
    gizmo.position[0] = c.gizmo.x, gizmo.position[1] = c.gizmo.y, gizmo.position[2] = c.gizmo.z;
    gizmo.UpdateSize(CameraOf(device));
    EXPECT_NEAR(gizmo.size, c.size, 1e-4f) << c.gizmo.z;
  }
}

// A gizmo at the origin seen from eye, with a drag of one axis from the
// point at 0.9 of its handle by delta along that axis.
struct DragResult {
  TransformGizmo gizmo;
  bool hovered = false;
};
DragResult DragAxis(Float3 eye, int mode, int lockCount, int axis, float delta) {
  RenderDevice device;
  SetCamera(device, eye, {0, 0, 0});
  DragResult r;
  TransformGizmo& g = r.gizmo;
  g.mode = mode, g.lockCount = lockCount;
  GizmoCamera camera = CameraOf(device);
  g.UpdateSize(camera);
  float handle = g.size * 1.5f * 0.9f;
  float fx, fy;
  Screen(device, Along(axis, handle), fx, fy);
  r.hovered = g.Hover(camera, fx, fy) == axis;
  g.HandleMouse(camera, fx, fy, 0, 0, true);  // the drag's first event only anchors
  Screen(device, Along(axis, handle + delta), fx, fy);
  g.HandleMouse(camera, fx, fy, 0, 0, true);
  return r;
}

TEST(GizmoDrag, MovesAlongTheHoveredAxisThroughItsPlane) {
  // x through the plane of normal y, y through normal z, z through normal y.
  const Float3 eyes[] = {{3, 4, -10}, {-6, 5, -8}};
  for (Float3 eye : eyes)
    for (int axis = 0; axis < 3; ++axis) {
      DragResult r = DragAxis(eye, TransformGizmo::kMove, 0, axis, 2.0f);
      ASSERT_TRUE(r.hovered) << "axis " << axis;
      EXPECT_TRUE(r.gizmo.dragging);
      for (int i = 0; i < 3; ++i)
        // The drag line runs to 1000 d from the origin, not from the eye: a
        // little off the mouse ray, so the move is near, not exact.
        EXPECT_NEAR(r.gizmo.position[i], i == axis ? 2.0f : 0.0f, 0.06f) << "axis " << axis << " coordinate " << i;
    }
}

TEST(GizmoDrag, FirstEventAnchorsAndReleaseEnds) {
  RenderDevice device;
  SetCamera(device, {3, 4, -10}, {0, 0, 0});
  GizmoCamera camera = CameraOf(device);
  TransformGizmo g;
  g.UpdateSize(camera);
  float fx, fy;
  Screen(device, Along(0, g.size), fx, fy);
  g.HandleMouse(camera, fx, fy, 0, 0, true);
  EXPECT_TRUE(g.dragging);
  EXPECT_EQ(g.position[0], 0.0f);
  g.HandleMouse(camera, fx + 0.1f, fy, 0, 0, false);
  EXPECT_FALSE(g.dragging);
  EXPECT_EQ(g.position[0], 0.0f);  // the release moves nothing
  // A press away from every handle starts no drag, even when the held
  // button then comes over a handle.
  g.HandleMouse(camera, 0.05f, 0.05f, 0, 0, true);
  g.HandleMouse(camera, 0.5f, 0.5f, 0, 0, true);
  EXPECT_FALSE(g.dragging);
  EXPECT_EQ(g.position[0], 0.0f);
  // A disabled gizmo neither hovers nor drags.
  g.HandleMouse(camera, fx, fy, 0, 0, false);
  g.enabled = false;
  g.HandleMouse(camera, fx, fy, 0, 0, true);
  EXPECT_FALSE(g.dragging);
  EXPECT_EQ(g.HoveredAxis(), -1);
}

TEST(GizmoDrag, ParallelLineMissesThePlane) {
  Float3 hit{7, 7, 7};
  EXPECT_FALSE(TransformGizmo::LinePlane({0, 1, 0}, {10, 1, 0}, {0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_TRUE(TransformGizmo::LinePlane({0, 1, 0}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
}

TEST(GizmoScale, LockCountDecidesWhichScaleAnAxisChanges) {
  struct Case {
    int lock, axis, changed;
  } cases[] = {
      {0, 0, 0}, {0, 1, 0}, {0, 2, 0},  // uniform: every axis drives x
      {1, 0, 0}, {1, 1, 1}, {1, 2, 0},  // x and y free, z follows x
      {2, 0, 0}, {2, 1, 1}, {2, 2, 2},  // free
  };
  for (const Case& c : cases) {
    DragResult r = DragAxis({3, 4, -10}, TransformGizmo::kScale, c.lock, c.axis, 1.0f);
    ASSERT_TRUE(r.hovered);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(r.gizmo.scale[i], i == c.changed ? 2.0f : 1.0f, 0.05f)
          << "lock " << c.lock << " axis " << c.axis << " scale " << i;
    EXPECT_EQ(r.gizmo.position[c.axis], 0.0f);  // scaling moves nothing
  }
  // No scale goes below 0.01.
  DragResult shrunk = DragAxis({3, 4, -10}, TransformGizmo::kScale, 2, 1, -5.0f);
  EXPECT_FLOAT_EQ(shrunk.gizmo.scale[1], 0.01f);
}

// A point on a near segment (both ends nearer than the centre) of the
// axis's circle that hovers that axis; false when none does.
bool NearCirclePoint(const RenderDevice& device, TransformGizmo& g, int axis, float& fx, float& fy) {
  GizmoCamera camera = CameraOf(device);
  g.UpdateSize(camera);
  float centre = TransformCoord({0, 0, 0}, camera.view).z;
  for (int i = 0; i < TransformGizmo::kCircleSegments; ++i) {
    Float3 a = g.CirclePoint(axis, i), b = g.CirclePoint(axis, i + 1);
    if (!(TransformCoord(a, camera.view).z < centre - 0.05f && TransformCoord(b, camera.view).z < centre - 0.05f))
      continue;
    Screen(device, (a + b) * 0.5f, fx, fy);
    if (g.Hover(camera, fx, fy) == axis) return true;
  }
  return false;
}

TEST(GizmoRotate, SignFollowsTheSideTheCircleIsTakenBy) {
  struct Case {
    Float3 eye;
    int axis;
    float dx, dy;
    float sign;  // the sign the hover fixes (x and z circles)
    float angle;  // the turn in degrees about the axis
  } cases[] = {
      {{0, 0, -10}, 0, 0, 10, -1, -5},  // x circle by its near (z < 0) half: s = -1, dy x s x 0.5
      {{0, 0, 10}, 0, 0, 10, 1, 5},     // from the other side: s = +1
      {{0, 0, -10}, 1, 10, 0, 1, -5},   // y circle: dx x -0.5, no sign
      {{-10, 0, 0}, 2, 0, 10, -1, 5},   // z circle by its x < 0 half: dy x -s x 0.5
      {{10, 0, 0}, 2, 0, 10, 1, -5},
  };
  for (const Case& c : cases) {
    RenderDevice device;
    SetCamera(device, c.eye, {0, 0, 0});
    TransformGizmo g;
    g.mode = TransformGizmo::kRotate;
    float fx, fy;
    ASSERT_TRUE(NearCirclePoint(device, g, c.axis, fx, fy)) << "axis " << c.axis;
    if (c.axis != 1) {
      EXPECT_EQ(g.rotateSign, c.sign) << "axis " << c.axis;
    }
    g.HandleMouse(CameraOf(device), fx, fy, c.dx, c.dy, true);
    ASSERT_TRUE(g.dragging);
    float s = std::sin(c.angle * kDeg), co = std::cos(c.angle * kDeg);
    // Rx: m23 = sin; Ry: m13 = -sin; Rz: m12 = sin (one-based, row vectors).
    const Matrix4& m = g.rotation;
    const int row[3] = {1, 0, 0}, col[3] = {2, 2, 1}, diagonal[3] = {1, 0, 0};
    const float sign[3] = {1, -1, 1};
    EXPECT_NEAR(m.m[row[c.axis]][col[c.axis]], sign[c.axis] * s, 1e-5f) << "axis " << c.axis;
    EXPECT_NEAR(m.m[diagonal[c.axis]][diagonal[c.axis]], co, 1e-5f) << "axis " << c.axis;
    EXPECT_EQ(g.position[0], 0.0f);
  }
}

TEST(GizmoRotate, FarHalfOfACircleCannotBeHovered) {
  RenderDevice device;
  SetCamera(device, {-10, 0, -10}, {0, 0, 0});  // the x circle seen at 45 degrees: its halves apart
  GizmoCamera camera = CameraOf(device);
  TransformGizmo g;
  g.mode = TransformGizmo::kRotate;
  g.UpdateSize(camera);
  int far = 0, near = 0;
  for (int i = 0; i < TransformGizmo::kCircleSegments; ++i) {
    Float3 a = g.CirclePoint(0, i), b = g.CirclePoint(0, i + 1);
    float fx, fy;
    Screen(device, (a + b) * 0.5f, fx, fy);
    // Away from the outline, where near and far halves meet on screen.
    if (a.z > 0.5f * g.size && b.z > 0.5f * g.size) {
      ++far;
      EXPECT_NE(g.Hover(camera, fx, fy), 0) << "far segment " << i;
    }
    if (a.z < -0.5f * g.size && b.z < -0.5f * g.size) {
      ++near;
      EXPECT_EQ(g.Hover(camera, fx, fy), 0) << "near segment " << i;
    }
  }
  EXPECT_GT(far, 6);
  EXPECT_GT(near, 6);
  // Seen face-on a circle is as deep as its centre everywhere: never nearer, never hovered.
  SetCamera(device, {0, 0, -10}, {0, 0, 0});
  camera = CameraOf(device);
  g.UpdateSize(camera);
  for (int i = 0; i < TransformGizmo::kCircleSegments; ++i) {
    float fx, fy;
    Screen(device, g.CirclePoint(2, i), fx, fy);
    EXPECT_NE(g.Hover(camera, fx, fy), 2) << i;
  }
}

TEST(GizmoKeys, F10TakesTheViewpoint) {
  Viewpoint view;
  view.xc = 1, view.yc = 2, view.zc = 3, view.alpha = 30, view.betta = -20;
  InputState f10;
  f10.Press(68);
  InputState none;

  TransformGizmo move;
  move.HandleKeys(none, view);
  EXPECT_EQ(move.position[0], 0.0f);
  move.HandleKeys(f10, view);
  EXPECT_EQ(move.position[0], 1.0f);
  EXPECT_EQ(move.position[1], 2.0f);
  EXPECT_EQ(move.position[2], 3.0f);

  TransformGizmo rotate;
  rotate.mode = TransformGizmo::kRotate;
  rotate.HandleKeys(f10, view);
  float d[3];
  ViewDirection(view, d);
  // The inverse of the look-at: its third row is the view direction.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rotate.rotation.m[2][i], d[i], 1e-5f);
  EXPECT_NEAR(rotate.rotation.m[0][1], 0.0f, 1e-5f);  // the right axis stays level
  EXPECT_EQ(rotate.position[0], 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rotate.rotation.m[3][i], 0.0f);

  TransformGizmo scale;
  scale.mode = TransformGizmo::kScale;
  scale.HandleKeys(f10, view);
  EXPECT_EQ(scale.position[0], 0.0f);
  EXPECT_EQ(scale.rotation.m[2][2], 1.0f);
}

// [SECTION] View ray and boxes

TEST(PickRay, FromKnownMatrices) {
  const float p22 = 1.0f / std::tan(90.0f * 0.75f * 0.5f * kDeg);  // the device's 4:3 default
  struct Case {
    Float3 eye, target;
    float fx, fy;
    Float3 direction;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 0}, 0.5f, 0.5f, {0, 0, 1}},
      {{0, 0, -10}, {0, 0, 0}, 1.0f, 0.5f, {1, 0, 1}},          // right edge: x = 1 / P11 = 1
      {{0, 0, -10}, {0, 0, 0}, 0.5f, 0.0f, {0, 1 / p22, 1}},    // top edge: y = 1 / P22
      {{10, 0, 0}, {0, 0, 0}, 0.5f, 0.5f, {-1, 0, 0}},
      {{10, 0, 0}, {0, 0, 0}, 1.0f, 0.5f, {-1, 0, 1}},          // looking along -x, right is +z
      {{10, 0, 0}, {0, 0, 0}, 0.5f, 1.0f, {-1, -1 / p22, 0}},   // bottom edge
      {{0, 5, -5}, {0, 0, 0}, 0.5f, 0.5f, {0, -1, 1}},
  };
  for (const Case& c : cases) {
    RenderDevice device;
    SetCamera(device, c.eye, c.target);
    PickRay ray = ViewRay(CameraOf(device), c.fx, c.fy);
    Float3 got = Normalized(ray.direction), want = Normalized(c.direction);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    EXPECT_NEAR(ray.origin.x, c.eye.x, 1e-4f);
    EXPECT_NEAR(ray.origin.y, c.eye.y, 1e-4f);
    EXPECT_NEAR(ray.origin.z, c.eye.z, 1e-4f);
  }
}

TEST(PickRay, BoxTest) {
  struct Case {
    Float3 origin, direction, lo, hi;
    bool hit;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 1}, {-1, -1, -1}, {1, 1, 1}, true},
      {{0, 0, -10}, {0, 0, -1}, {-1, -1, -1}, {1, 1, 1}, false},  // behind the eye
      {{0, 0, 0}, {0, 0, 1}, {-1, -1, -1}, {1, 1, 1}, true},       // from inside
      {{0, 2, -10}, {0, 0, 1}, {-1, -1, -1}, {1, 1, 1}, false},    // parallel, beside it
      {{0, 0, -10}, {0.1f, 0, 1}, {-1, -1, -1}, {1, 1, 1}, true},  // x at 0.9..1.1 inside the slab
      {{0, 0, -10}, {0.3f, 0.3f, 1}, {-1, -1, -1}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RayHitsBox({c.origin, c.direction}, c.lo, c.hi), c.hit);
}

// [SECTION] Picking and the mouse through the editor

class EditorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThePickOptions().waitMs = 0;
    SetCamera(services.device, {0, 0, -10}, {0, 0, 0});
  }
  Block* AddBlock(const char* name, Float3 at) {
    auto* block = static_cast<Block*>(scene.CreateNode("Block"));
    block->SetName(name);
    block->SetPosition(at.x, at.y, at.z);
    scene.AddNode(block);
    return block;
  }
  const char* Selected() const { return scene.selectedNode != nullptr ? scene.selectedNode->GetName() : "(none)"; }
  // One frame's mouse: the GUI sees it first, as in the shell.
  void Mouse(float fx, float fy, bool left, bool ctrl = true, bool shift = false, int relX = 0, int relY = 0) {
    InputState input;
    input.pointerX = fx, input.pointerY = fy;
    input.pointerPixelX = int(fx * 1024), input.pointerPixelY = int(fy * 768);
    input.buttons[0] = left;
    input.held[kKeyLeftCtrl] = ctrl;
    input.held[kKeyLeftShift] = shift;
    gui.Update(input, true, time += 500);
    editor.HandleEditorMouse(input, relX, relY);
  }
  void Click(float fx, float fy, bool ctrl = true) {
    Mouse(fx, fy, true, ctrl);
    Mouse(fx, fy, false, ctrl);
  }

  DevicelessServices services;
  Scene scene{BlockRegistry(), services};
  GuiManager gui{nullptr, nullptr};
  SceneEditor editor{scene, gui};
  uint32_t time = 1000;
};

TEST_F(EditorViewTest, SameSpotCyclesThroughStackedNodesNearestFirst) {
  AddBlock("Far", {0, 0, 4});
  AddBlock("Near", {0, 0, 0});
  AddBlock("Aside", {5, 0, 0});  // not under the point
  SceneNode* hidden = AddBlock("Hidden", {0, 0, 1});
  hidden->hiddenFromScene = true;
  AddBlock("Mid", {0, 0, 2});
  AddBlock("Behind", {0, 0, -12});  // behind the eye: depth below 0
  AddBlock("Unpickable", {0, 0, 3})->pickable = false;
  AddBlock("Invisible", {0, 0, 3.5f})->SetVisible(false);

  const char* expected[] = {"Near", "Mid", "Far", "Near", "Mid"};
  for (const char* name : expected) {
    PickAtPoint(editor, 0.5f, 0.5f);
    EXPECT_STREQ(Selected(), name);
  }
  EXPECT_EQ(scene.pickCount, 3);
  // Within 0.01 is the same spot; farther is a new pick from the nearest.
  PickAtPoint(editor, 0.509f, 0.491f);
  EXPECT_STREQ(Selected(), "Far");
  PickAtPoint(editor, 0.52f, 0.5f);
  EXPECT_STREQ(Selected(), "Near");
  // Nothing under the point deselects and empties the list.
  PickAtPoint(editor, 0.05f, 0.05f);
  EXPECT_EQ(scene.selectedNode, nullptr);
  EXPECT_EQ(scene.pickCount, 0);
  EXPECT_EQ(editor.lastPickX, 0.05f);
}

TEST_F(EditorViewTest, EqualDepthsKeepListOrderAndAFullListKeepsTheNearest) {
  AddBlock("First", {0, 0, 2});
  AddBlock("Second", {0, 0, 2});
  PickAtPoint(editor, 0.5f, 0.5f);
  EXPECT_STREQ(Selected(), "First");
  PickAtPoint(editor, 0.5f, 0.5f);
  EXPECT_STREQ(Selected(), "Second");

  scene.Clear();
  editor.Select(nullptr, nullptr);
  // 120 stacked nodes, farthest first in the list: only the nearest 100 stay, in order.
  for (int i = 119; i >= 0; --i) AddBlock(("B" + std::to_string(i)).c_str(), {0, 0, 0.1f * float(i)});
  GizmoCamera camera = CameraOf(services.device);
  ASSERT_EQ(BuildPickList(scene, ViewRay(camera, 0.5f, 0.5f), camera), kMaxPicks);
  for (int i = 0; i < kMaxPicks; ++i) EXPECT_STREQ(scene.picks[i].node->GetName(), ("B" + std::to_string(i)).c_str());
}

TEST_F(EditorViewTest, CtrlClickPicksOncePerPress) {
  AddBlock("Near", {0, 0, 0});
  AddBlock("Mid", {0, 0, 2});
  Click(0.5f, 0.5f, /*ctrl=*/false);
  EXPECT_EQ(scene.selectedNode, nullptr);  // without Ctrl no pick
  Mouse(0.5f, 0.5f, true);
  EXPECT_STREQ(Selected(), "Near");
  Mouse(0.5f, 0.5f, true);  // still held: no second pick
  Mouse(0.5f, 0.5f, true);
  EXPECT_STREQ(Selected(), "Near");
  Mouse(0.5f, 0.5f, false);
  Mouse(0.5f, 0.5f, true);
  EXPECT_STREQ(Selected(), "Mid");
}

TEST_F(EditorViewTest, PanelsModalWindowsAndCapturedMouseBlockPicking) {
  AddBlock("Near", {0, 0, 0});
  // A panel over the middle of the view.
  ASSERT_NE(gui.CreateWindow("IDD_Over", 400, 300, 224, 168), nullptr);
  Click(0.5f, 0.5f);
  EXPECT_EQ(scene.selectedNode, nullptr);
  gui.Show("IDD_Over", false);
  Click(0.5f, 0.5f);
  EXPECT_STREQ(Selected(), "Near");

  // A modal window anywhere blocks picking everywhere.
  editor.Select(nullptr, nullptr);
  gui.Show("IDD_Over", true);
  gui.SetX("IDD_Over", 0), gui.SetY("IDD_Over", 0), gui.SetWidth("IDD_Over", 50), gui.SetHeight("IDD_Over", 50);
  gui.MakeModal("IDD_Over", true);
  Click(0.52f, 0.5f);
  EXPECT_EQ(scene.selectedNode, nullptr);
  gui.MakeModal("IDD_Over", false);
  gui.Show("IDD_Over", false);

  // A selection whose own HandleMouse captures the mouse keeps it from picking.
  auto* mid = AddBlock("Mid", {0, 0, 2});
  editor.Select(mid, nullptr);
  mid->captureMouse = true;
  int before = mid->mouseEvents;
  Click(0.55f, 0.5f);
  EXPECT_STREQ(Selected(), "Mid");
  EXPECT_EQ(mid->mouseEvents, before + 2);
}

TEST_F(EditorViewTest, WhilePlayingOnlyControllersGetTheMouse) {
  auto* near = AddBlock("Near", {0, 0, 0});
  auto* controller = static_cast<BlockController*>(scene.CreateNode("BlockController"));
  scene.AddNode(controller);
  editor.Select(near, nullptr);
  scene.StartPlaying();
  int before = near->mouseEvents;
  Click(0.5f, 0.5f);
  EXPECT_EQ(controller->mouseEvents, 2);
  EXPECT_EQ(near->mouseEvents, before);
  EXPECT_EQ(scene.pickCount, 0);
  scene.StopPlaying();
}

TEST_F(EditorViewTest, GizmoDragMovesTheSelectionAndShiftDragCopiesOnce) {
  // From above: seen level, the x and z drag planes hold the mouse ray itself.
  SetCamera(services.device, {3, 4, -10}, {0, 0, 0});
  auto* block = AddBlock("Block_0", {0, 0, 0});
  editor.Select(block, nullptr);
  TransformGizmo& gizmo = editor.Gizmo();
  GizmoCamera camera = CameraOf(services.device);
  gizmo.UpdateSize(camera);
  float fx, fy, tx, ty;
  Screen(services.device, Along(0, gizmo.size), fx, fy);
  Screen(services.device, Along(0, gizmo.size + 1.5f), tx, ty);

  // A plain drag (Ctrl not held) moves the node with the gizmo; no pick.
  Mouse(fx, fy, true, false);
  EXPECT_TRUE(gizmo.dragging);
  Mouse(tx, ty, true, false);
  Mouse(tx, ty, false, false);
  EXPECT_FALSE(gizmo.dragging);
  EXPECT_NEAR(block->position[0], 1.5f, 0.05f);
  EXPECT_EQ(scene.ObjectCount(), 1);

  // Shift held as the drag starts: one copy, dragged; the original stays.
  Screen(services.device, Along(0, 1.5f + gizmo.size), fx, fy);
  Screen(services.device, Along(0, 3.0f + gizmo.size), tx, ty);
  Mouse(fx, fy, true, false, true);
  Mouse((fx + tx) / 2, (fy + ty) / 2, true, false, true);
  Mouse(tx, ty, true, false, true);
  Mouse(tx, ty, false, false, true);
  ASSERT_EQ(scene.ObjectCount(), 2);
  EXPECT_NEAR(block->position[0], 1.5f, 0.05f);
  EXPECT_EQ(scene.selectedNode, scene.ObjectAt(1));
  EXPECT_NEAR(scene.ObjectAt(1)->position[0], 3.0f, 0.1f);
  EXPECT_FALSE(editor.dragCopy);
}

}  // namespace

namespace {

// [SECTION] The program's types under the gizmo

TEST(GizmoOnProgramTypes, EachTypeTakesAndGivesItsParts) {
  enum Takes { kNothing, kPositionOnly, kPositionAndTurn, kEverything, kBox, kTurnOnly, kSwitchedOff };
  struct Case {
    const char* type;
    Takes takes;
  } cases[] = {
      {"Model", kEverything},           {"Terrain", kEverything},
      {"ParticaleEmmiter", kEverything}, {"ParticaleBoxEmmiter", kBox},
      {"ParticaleModelBoxEmmiter", kBox},
      {"PointLight", kPositionOnly},    {"DirectionLight", kPositionAndTurn},
      {"Flare", kPositionOnly},         {"Sun", kPositionAndTurn},
      {"SFX", kPositionOnly},           {"StaticCamera", kPositionAndTurn},
      {"SkyBox", kTurnOnly},            {"Ocean", kSwitchedOff},
      {"FlatOcean", kSwitchedOff},      {"SaverController", kSwitchedOff},
  };
  DevicelessServices services;
  Scene scene{ProgramTypes(), services};
  Matrix4 turn = kIdentityMatrix;
  turn.m[0][0] = turn.m[1][1] = 0, turn.m[0][1] = 1, turn.m[1][0] = -1;  // 90 degrees about z
  for (const Case& c : cases) {
    SceneNode* node = scene.CreateNode(c.type);
    ASSERT_NE(node, nullptr) << c.type;
    node->SetPosition(1, 2, 3);
    // Handing the gizmo back unmoved changes nothing, three scales included.
    node->scale[1] = 0.25f;
    TransformGizmo gizmo;
    node->SetManipulator(&gizmo);
    node->PlaceManipulator();
    node->transformDirty = 0;
    node->ApplyManipulator();
    EXPECT_EQ(node->scale[1], 0.25f) << c.type;
    EXPECT_EQ(node->transformDirty, 0) << c.type;
    node->scale[1] = 1;
    gizmo = TransformGizmo();
    node->SetManipulator(&gizmo);
    node->PlaceManipulator();
    if (c.takes == kSwitchedOff) {
      EXPECT_FALSE(gizmo.enabled) << c.type;
    } else {
      EXPECT_TRUE(gizmo.enabled) << c.type;
      EXPECT_EQ(gizmo.position[0], c.takes == kTurnOnly ? 0.0f : 1.0f) << c.type;
    }
    gizmo.enabled = c.takes != kSwitchedOff;
    EXPECT_EQ(gizmo.lockCount, c.takes == kBox ? 2 : 0) << c.type;
    gizmo.position[0] = 5, gizmo.rotation = turn, gizmo.scale[0] = 2, gizmo.scale[1] = 0.5f;
    node->ApplyManipulator();
    bool moves = c.takes == kPositionOnly || c.takes == kPositionAndTurn || c.takes == kEverything || c.takes == kBox;
    bool turns = c.takes == kPositionAndTurn || c.takes == kEverything || c.takes == kTurnOnly || c.takes == kBox;
    EXPECT_EQ(node->position[0], moves ? 5.0f : 1.0f) << c.type;
    EXPECT_EQ(node->rotation.m[0][1], turns ? 1.0f : 0.0f) << c.type;
    EXPECT_EQ(node->scale[0], c.takes == kEverything || c.takes == kBox ? 2.0f : 1.0f) << c.type;
    // A box type takes each axis; the others scale uniformly from x.
    EXPECT_EQ(node->scale[1], c.takes == kEverything ? 2.0f : c.takes == kBox ? 0.5f : 1.0f) << c.type;
    node->SetManipulator(nullptr);
    scene.AddNode(node);
  }
}

}  // namespace
