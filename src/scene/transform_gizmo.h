// The editor's transform gizmo: where it stands (position, rotation, scale),
// whether it is on, its mode, and the hover and drag state of its axes. A
// selected node takes its values in ApplyManipulator and gives them in
// PlaceManipulator, so the class lives beside the nodes; its behaviour (size,
// hover, drag, turn, F10, drawing) is the editor's: editor/transform_gizmo.cpp
// defines those operations and only the editor calls them.
#pragma once

#include "base/matrix.h"
#include "base/vector_math.h"
#include "scene/scene_node.h"
#include "scene/viewpoint.h"

struct InputState;
class RenderDevice;

// The matrices of the view a gizmo is hovered, dragged and drawn in
// (row vectors, translation in the fourth row).
struct GizmoCamera {
  Float4x4 view = kIdentity4x4;
  Float4x4 viewInverse = kIdentity4x4;
  Float4x4 projection = kIdentity4x4;
};

class TransformGizmo {
 public:
  enum Mode { kMove = 0, kRotate = 1, kScale = 2 };
  static constexpr int kAxisSegments = 12;    // handle of a move or scale axis
  static constexpr int kCircleSegments = 36;  // circle of a rotate axis, 10 degrees each
  static constexpr float kNoHit = -1.0e30f;

  // [SECTION] Fields
  int mode = kMove;
  bool enabled = true;
  float position[3] = {0, 0, 0};
  Matrix4 rotation = kIdentityMatrix;
  float scale[3] = {1, 1, 1};
  float size = 5;     // recomputed at each mouse event and drawing so it keeps its size on screen
  int lockCount = 0;  // axis lock count for scaling: 0 uniform, 1 x and y, 2 free
  bool hover[3] = {false, false, false};
  bool dragging = false;
  // The drag planes' hit points of the previous event of a drag (x from the
  // first, y from the second, z from the third); anchored once one was taken.
  float anchors[3][3] = {};
  bool anchored = false;
  float rotateSign = 1;  // s of the x and z circles, fixed when the circle is hovered
  bool leftWasDown = false;  // a drag starts only as the button goes down over a handle
  // The line vertices of the last drawing: the axis handles with their heads
  // (move and scale), the circles' far segments (rotate).
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  Vertex axisVertices[144] = {};
  Vertex circleVertices[216] = {};

  // [SECTION] What nodes use (TakeFromGizmo and GiveToGizmo below, inline)
  // What a node type takes from the gizmo and gives it (TakeFromGizmo,
  // GiveToGizmo): the scale is uniform (x) unless the three axes are asked
  // for (box sizes), which also frees the gizmo's three scale axes.
  enum Parts { kPositionPart = 1, kRotationPart = 2, kScalePart = 4, kAllParts = 7, kScaleAxesPart = 8 };
  // -1 when no axis is hovered, else 0 x, 1 y, 2 z.
  int HoveredAxis() const { return hover[0] ? 0 : hover[1] ? 1 : hover[2] ? 2 : -1; }

  // [SECTION] The editor's operations (editor/transform_gizmo.cpp)
  // size = |w + 1| x 0.1, w the fourth component of the position through view x projection.
  void UpdateSize(const GizmoCamera& camera);
  // One mouse event at (fx, fy) (fractions of the view) with the relative
  // motion (dx, dy) the input reported and the left button's state: the
  // size, the hover test while not dragging, then the drag or turn.
  void HandleMouse(const GizmoCamera& camera, float fx, float fy, float dx, float dy, bool leftDown);
  // Hover test alone (clears the flags, first axis hit wins); the hovered axis or -1.
  int Hover(const GizmoCamera& camera, float fx, float fy);
  // F10 pressed: in move mode to the Viewpoint's eye; in rotate mode the
  // rotation becomes the inverse of the look-at along the view direction.
  void HandleKeys(const InputState& input, const Viewpoint& view);
  // Both passes (half-intensity without depth test, then full with it).
  void Draw(RenderDevice& device, const GizmoCamera& camera);
  // Ends a drag (the button went up).
  void EndDrag() { dragging = false, anchored = false; }

  // [SECTION] Geometry the drag and hover use (public for tests)
  // The ray of the drag: from the eye through 1000 x d, d from the mouse point.
  static void DragLine(const GizmoCamera& camera, float fx, float fy, Float3& eye, Float3& far);
  // The line eye-far against the plane through point with that normal;
  // false when parallel.
  static bool LinePlane(const Float3& eye, const Float3& far, const Float3& point, const Float3& normal, Float3& hit);
  // The three plane hits of a drag event: x from the plane of normal y, y
  // from normal z, z from normal y again, each through the position moved by
  // the step before.
  void DragHits(const GizmoCamera& camera, float fx, float fy, float hits[3]) const;
  // The i-th point of the circle of axis (0..35), 10 degrees a step.
  Float3 CirclePoint(int axis, int i) const;
};

// [SECTION] The manipulator operations most node types share: one line in a
// type's ApplyManipulator and PlaceManipulator.
// ApplyManipulator: the parts from the node's gizmo (position through
// SetPosition, the uniform scale from x), the transform marked changed when
// something changed (the editor applies at every mouse event). False when
// nothing changed or the node has no enabled gizmo.
inline bool TakeFromGizmo(SceneNode& node, int parts) {
  const TransformGizmo* gizmo = node.manipulator;
  if (gizmo == nullptr || !gizmo->enabled) return false;
  bool moved = false, turned = false, scaled = false;
  if (parts & TransformGizmo::kPositionPart)
    for (int i = 0; i < 3; ++i) moved |= node.position[i] != gizmo->position[i];
  if (parts & TransformGizmo::kRotationPart)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) turned |= node.rotation.m[r][c] != gizmo->rotation.m[r][c];
  // A uniform scale is taken when x changed: a node loaded with three
  // different scales keeps them until the gizmo scales it.
  if (parts & TransformGizmo::kScaleAxesPart)
    for (int i = 0; i < 3; ++i) scaled |= node.scale[i] != gizmo->scale[i];
  else if (parts & TransformGizmo::kScalePart)
    scaled = node.scale[0] != gizmo->scale[0];
  if (moved) node.SetPosition(gizmo->position[0], gizmo->position[1], gizmo->position[2]);
  if (turned) node.rotation = gizmo->rotation;
  if (scaled)
    for (int i = 0; i < 3; ++i) node.scale[i] = gizmo->scale[(parts & TransformGizmo::kScaleAxesPart) ? i : 0];
  if (!(moved || turned || scaled)) return false;
  node.transformDirty = 2;
  return true;
}
// PlaceManipulator: the gizmo on, at the node's parts (the others as they were).
inline void GiveToGizmo(SceneNode& node, int parts) {
  TransformGizmo* gizmo = node.manipulator;
  if (gizmo == nullptr) return;
  gizmo->enabled = true;
  for (int i = 0; i < 3; ++i) {
    if (parts & TransformGizmo::kPositionPart) gizmo->position[i] = node.position[i];
    if (parts & (TransformGizmo::kScalePart | TransformGizmo::kScaleAxesPart)) gizmo->scale[i] = node.scale[i];
  }
  if (parts & TransformGizmo::kScaleAxesPart) gizmo->lockCount = 2;
  if (parts & TransformGizmo::kRotationPart) gizmo->rotation = node.rotation;
}
// PlaceManipulator of types the gizmo does not move (water, controllers).
inline void SwitchGizmoOff(SceneNode& node) {
  if (node.manipulator != nullptr) node.manipulator->enabled = false;
}
