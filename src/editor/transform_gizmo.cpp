// The transform gizmo's editor operations: its size on screen, the hover test
// over the axis handles and circles, the drag along an axis (move, scale)
// through three fixed planes, the turn by relative mouse motion, F10, and
// the two drawing passes.
#include "editor/transform_gizmo.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_overlays.h"
#include "platform/input_devices.h"
#include "render/render_device.h"

namespace {

constexpr uint8_t kKeyF10 = 68;
constexpr float kRadiansPer10Degrees = 0.17453294f;
constexpr uint32_t kGrey = 0xff777777u;
constexpr uint32_t kYellow = 0xffffff00u;
// One colour per axis, indexed X, Y, Z like hover and the handles.
constexpr uint32_t kAxisColours[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};

struct Clip {
  float x, y, z, w;
};

// Row vector times matrix with p taken as (x, y, z, 1), so row 3 adds the translation; no division
// by w yet.
Clip ToClip(const Float3& p, const Float4x4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
          p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// A point as fractions of the view (x to the right, y down).
void ToScreen(const Float3& p, const Float4x4& viewProj, float& sx, float& sy) {
  Clip c = ToClip(p, viewProj);
  // A w smaller than 1e-6 in size becomes 1e-6 so the division below never divides by zero.
  float w = std::fabs(c.w) < 1e-6f ? 1e-6f : c.w;
  // Clip x and y in -1..1 map to 0..1 with y flipped so 0 is the top: clip (0, 0) gives (0.5,
  // 0.5), clip (-1, 1) gives (0, 0).
  sx = (c.x / w + 1.0f) * 0.5f;
  sy = (1.0f - c.y / w) * 0.5f;
}

// The mouse point inside the screen rectangle spanned by a segment's
// projected ends, a rectangle narrower than 0.02 widened by 0.01 each side.
bool SegmentHit(const Float3& a, const Float3& b, const Float4x4& viewProj, float fx, float fy) {
  float ax, ay, bx, by;
  ToScreen(a, viewProj, ax, ay);
  ToScreen(b, viewProj, bx, by);
  float x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
  // A near-vertical or near-horizontal segment would give a rectangle too thin to hit; ends at x
  // 0.300 and 0.305 widen to 0.290..0.315. A diagonal segment is tested against its whole bounding
  // box.
  if (x1 - x0 < 0.02f) x0 -= 0.01f, x1 += 0.01f;
  if (y1 - y0 < 0.02f) y0 -= 0.01f, y1 += 0.01f;
  return fx >= x0 && fx <= x1 && fy >= y0 && fy <= y1;
}

Float3 Axis(int axis) { return {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f}; }

float Component(const Float3& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// R = R x Rx(ax) x Ry(ay) x Rz(az), degrees: the node's Rotate on a matrix.
void RotateMatrix(Matrix4& r, float ax, float ay, float az) {
  float a = ax * kDegreesToRadians, b = ay * kDegreesToRadians, c = az * kDegreesToRadians;
  Matrix4 rx = kIdentityMatrix, ry = kIdentityMatrix, rz = kIdentityMatrix;
  rx.m[1][1] = std::cos(a), rx.m[1][2] = std::sin(a), rx.m[2][1] = -std::sin(a), rx.m[2][2] = std::cos(a);
  ry.m[0][0] = std::cos(b), ry.m[0][2] = -std::sin(b), ry.m[2][0] = std::sin(b), ry.m[2][2] = std::cos(b);
  rz.m[0][0] = std::cos(c), rz.m[0][1] = std::sin(c), rz.m[1][0] = -std::sin(c), rz.m[1][1] = std::cos(c);
  // The new turns multiply on the right, after the current rotation, in X, Y, Z order, matching
  // the row-vector layout RotationAngles decodes.
  r = Multiply(Multiply(Multiply(r, rx), ry), rz);
}

uint32_t Halved(uint32_t colour) {
  // Each colour channel is halved and alpha kept, for the dimmer first pass of every drawing.
  uint32_t r = (colour >> 16 & 0xff) / 2, g = (colour >> 8 & 0xff) / 2, b = (colour & 0xff) / 2;
  return (colour & 0xff000000u) | r << 16 | g << 8 | b;
}

}  // namespace

GizmoCamera CameraOf(const RenderDevice& device) {
  GizmoCamera camera;
  camera.view = device.GetView();
  camera.viewInverse = device.GetViewInverse();
  camera.projection = device.GetProjection();
  return camera;
}

void TransformGizmo::UpdateSize(const GizmoCamera& camera) {
  Float4x4 viewProj = MatrixMultiply(camera.view, camera.projection);
  Clip c = ToClip({position[0], position[1], position[2]}, viewProj);
  // Size grows with clip w, which with a perspective projection grows with distance from the eye,
  // keeping the gizmo near one size on screen; w = 19 gives size 2.
  size = std::fabs(c.w + 1.0f) * 0.1f;
}

Float3 TransformGizmo::CirclePoint(int axis, int i) const {
  float t = float(i) * kRadiansPer10Degrees;
  // Step i of the circle across the axis, t in steps of 10 degrees; u and v trace a circle of
  // radius size·√2 that starts 45 degrees off the axes, since t = 0 gives u = v = size.
  float u = size * (std::cos(t) + std::sin(t)), v = size * (std::cos(t) - std::sin(t));
  Float3 p = {position[0], position[1], position[2]};
  if (axis == 0) p.y += u, p.z += v;
  else if (axis == 1) p.x += u, p.z += v;
  else p.x += u, p.y += v;
  return p;
}

int TransformGizmo::Hover(const GizmoCamera& camera, float fx, float fy) {
  // All flags are cleared first, so at most one axis is hovered after each call and -1 means none.
  hover[0] = hover[1] = hover[2] = false;
  Float4x4 viewProj = MatrixMultiply(camera.view, camera.projection);
  Float3 centre = {position[0], position[1], position[2]};
  if (mode == kRotate) {
    float centreDepth = TransformCoord(centre, camera.view).z;
    for (int axis = 0; axis < 3; ++axis)
      for (int i = 0; i < kCircleSegments; ++i) {
        Float3 a = CirclePoint(axis, i), b = CirclePoint(axis, i + 1);
        // Only segments with an end nearer the eye than the centre, smaller view z, can be picked,
        // matching the coloured halves Draw shows; axes and segments are tested in order and the
        // first hit wins.
        bool near = TransformCoord(a, camera.view).z < centreDepth || TransformCoord(b, camera.view).z < centreDepth;
        if (!near || !SegmentHit(a, b, viewProj, fx, fy)) continue;
        hover[axis] = true;
        // The turn's sign follows the side of the circle the mouse took it by.
        if (axis == 0) rotateSign = (a.z < centre.z || b.z < centre.z) ? -1.0f : 1.0f;
        // Axis 1 leaves rotateSign as it was; its turn in HandleMouse does not use it.
        if (axis == 2) rotateSign = (a.x < centre.x || b.x < centre.x) ? -1.0f : 1.0f;
        return axis;
      }
    return -1;
  }
  // Each handle is kAxisSegments pieces of size/8 from the centre; testing pieces keeps every hit
  // rectangle close to the line.
  float step = size / 8.0f;
  for (int axis = 0; axis < 3; ++axis) {
    Float3 direction = Axis(axis);
    for (int i = 0; i < kAxisSegments; ++i) {
      Float3 a = centre + direction * (step * float(i)), b = centre + direction * (step * float(i + 1));
      if (SegmentHit(a, b, viewProj, fx, fy)) {
        hover[axis] = true;
        return axis;
      }
    }
  }
  return -1;
}

void TransformGizmo::DragLine(const GizmoCamera& camera, float fx, float fy, Float3& eye, Float3& far) {
  const Float4x4& vi = camera.viewInverse;
  // The mouse fractions become view-space slopes through the projection's scale entries; fx = fy =
  // 0.5 gives mx = my = 0, a ray straight along forward.
  float mx = (2.0f * fx - 1.0f) / camera.projection.m[0][0];
  float my = -(2.0f * fy - 1.0f) / camera.projection.m[1][1];
  Float3 right = {vi.m[0][0], vi.m[0][1], vi.m[0][2]}, up = {vi.m[1][0], vi.m[1][1], vi.m[1][2]},
         forward = {vi.m[2][0], vi.m[2][1], vi.m[2][2]};
  // Rows 0 to 2 of the inverse view are the camera's world axes and row 3 the eye.
  eye = {vi.m[3][0], vi.m[3][1], vi.m[3][2]};
  // The far point is 1000 d from the world's origin, not from the eye.
  far = (right * mx + up * my + forward) * 1000.0f;
}

// Hit = eye + d·t on the infinite line, so t may be negative, behind the eye; fails only when the
// line runs parallel to the plane (|n·d| < 1e-9).
bool TransformGizmo::LinePlane(const Float3& eye, const Float3& far, const Float3& point, const Float3& normal,
                               Float3& hit) {
  Float3 d = far - eye;
  float denominator = Dot(normal, d);
  if (std::fabs(denominator) < 1e-9f) return false;
  float t = Dot(normal, point - eye) / denominator;
  hit = eye + d * t;
  return true;
}

void TransformGizmo::DragHits(const GizmoCamera& camera, float fx, float fy, float hits[3]) const {
  Float3 eye, far;
  DragLine(camera, fx, fy, eye, far);
  Float3 through = {position[0], position[1], position[2]}, hit;
  // Each axis uses a plane through the gizmo that contains it: X and Z the plane with normal Y, Y
  // the plane with normal Z; a parallel line gives kNoHit.
  const Float3 normals[3] = {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i)
    hits[i] = LinePlane(eye, far, through, normals[i], hit) ? Component(hit, i) : kNoHit;
}

void TransformGizmo::HandleMouse(const GizmoCamera& camera, float fx, float fy, float dx, float dy, bool leftDown) {
  UpdateSize(camera);
  bool pressed = leftDown && !leftWasDown;
  // Stored before every early return, so a press is seen only on the first event with the button
  // down, even while disabled.
  leftWasDown = leftDown;
  if (!enabled) {
    hover[0] = hover[1] = hover[2] = false;
    EndDrag();
    return;
  }
  // A release ends any drag and refreshes hover for the highlight.
  if (!leftDown) {
    EndDrag();
    Hover(camera, fx, fy);
    return;
  }
  if (!dragging) {
    // A button held down from elsewhere and moved onto a handle is no drag.
    if (!pressed) return;
    Hover(camera, fx, fy);
    if (HoveredAxis() < 0) return;
    dragging = true;
    // A new drag first only records anchors, so the press itself moves nothing.
    anchored = false;
  }
  // Hover is not called again while dragging, so the grabbed axis stays fixed until release.
  int axis = HoveredAxis();
  if (mode == kRotate) {
    // Half a degree per unit of relative motion: dy turns about X and Z, dx about Y; dy = 4 with
    // rotateSign 1 adds 2 degrees about X.
    if (axis == 0) RotateMatrix(rotation, dy * rotateSign * 0.5f, 0, 0);
    if (axis == 1) RotateMatrix(rotation, 0, dx * -0.5f, 0);
    if (axis == 2) RotateMatrix(rotation, 0, 0, dy * -rotateSign * 0.5f);
    return;
  }
  // Each plane goes through the position as the step before left it.
  Float3 eye, far;
  DragLine(camera, fx, fy, eye, far);
  const Float3 normals[3] = {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}};
  // Every plane is intersected each step so every anchor row stays current, though only the
  // dragged axis's row is used.
  for (int i = 0; i < 3; ++i) {
    Float3 hit;
    Float3 through = {position[0], position[1], position[2]};
    if (!LinePlane(eye, far, through, normals[i], hit)) continue;
    float now = Component(hit, i);
    if (anchored && i == axis && anchors[i][i] != kNoHit) {
      // The change is the hit's axis coordinate minus the previous step's; anchor x 2.0 and hit x
      // 2.3 move the position 0.3 along X.
      float change = now - anchors[i][i];
      if (mode == kMove) {
        position[i] += change;
      } else {
        // The lock count redirects scale drags: with 0 every axis scales X, with 1 Y scales Y but
        // Z scales X, with 2 each axis scales its own.
        int target = i == 0 ? 0 : i == 1 ? (lockCount != 0 ? 1 : 0) : (lockCount == 2 ? 2 : 0);
        scale[target] = std::max(0.01f, scale[target] + change);
      }
    }
    anchors[i][0] = hit.x, anchors[i][1] = hit.y, anchors[i][2] = hit.z;
  }
  anchored = true;
}

void TransformGizmo::HandleKeys(const InputState& input, const Viewpoint& view) {
  if (!input.KeyState(kKeyF10, 1)) return;
  // Move snaps the gizmo to the viewpoint's centre, rotate aims it along the view direction; scale
  // mode ignores the key.
  if (mode == kMove) {
    position[0] = view.xc, position[1] = view.yc, position[2] = view.zc;
  } else if (mode == kRotate) {
    float d[3];
    ViewDirection(view, d);
    Float3 eye = {view.xc, view.yc, view.zc};
    Float4x4 look, inverse;
    // The look-at matrix maps world to view, so its inverse turns the gizmo to face along the
    // view; if either call fails the rotation stays unchanged.
    if (MatrixLookAtLH(eye, eye + Float3{d[0], d[1], d[2]}, {0, 1, 0}, look) && MatrixInverse(look, inverse)) {
      rotation = inverse;
      rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0;  // the turn only: the position stays
    }
  }
}

void TransformGizmo::Draw(RenderDevice& device, const GizmoCamera& camera) {
  if (!enabled) return;
  UpdateSize(camera);
  Float3 centre = {position[0], position[1], position[2]};
  int hovered = HoveredAxis();
  int count = 0;
  Vertex* lines = axisVertices;
  int capacity = int(sizeof(axisVertices) / sizeof(Vertex));
  auto add = [&](const Float3& a, const Float3& b, uint32_t colour) {
    // A pair that would overrun the buffer is dropped without notice.
    if (count + 2 > capacity) return;
    lines[count++] = {a.x, a.y, a.z, colour};
    lines[count++] = {b.x, b.y, b.z, colour};
  };
  if (mode == kRotate) {
    // In rotate mode the far grey segments go into circleVertices through add.
    lines = circleVertices;
    capacity = int(sizeof(circleVertices) / sizeof(Vertex));
    // Far halves grey; near halves in the axis colour, the hovered one yellow.
    // The near segments fill the first buffer, the far ones the second.
    float centreDepth = TransformCoord(centre, camera.view).z;
    Vertex nearLines[kCircleSegments * 3 * 2];
    int nearCount = 0;
    for (int axis = 0; axis < 3; ++axis)
      for (int i = 0; i < kCircleSegments; ++i) {
        Float3 a = CirclePoint(axis, i), b = CirclePoint(axis, i + 1);
        bool near = TransformCoord(a, camera.view).z < centreDepth || TransformCoord(b, camera.view).z < centreDepth;
        if (near) {
          uint32_t colour = axis == hovered ? kYellow : kAxisColours[axis];
          nearLines[nearCount++] = {a.x, a.y, a.z, colour};
          nearLines[nearCount++] = {b.x, b.y, b.z, colour};
        } else {
          add(a, b, kGrey);
        }
      }
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) {
        Vertex halved[kCircleSegments * 3 * 2];
        // The near halves are drawn twice, halved colours with false first and then full colours
        // with true; the far grey halves are drawn once, last.
        for (int i = 0; i < nearCount; ++i) halved[i] = nearLines[i], halved[i].colour = Halved(nearLines[i].colour);
        DrawEditorLines(device, halved, nearCount / 2, false);
      } else {
        DrawEditorLines(device, nearLines, nearCount / 2, true);
      }
    }
    DrawEditorLines(device, lines, count / 2, true);
    return;
  }
  float step = size / 8.0f;
  for (int axis = 0; axis < 3; ++axis) {
    Float3 direction = Axis(axis);
    uint32_t colour = axis == hovered ? kYellow : kAxisColours[axis];
    for (int i = 0; i < kAxisSegments; ++i)
      add(centre + direction * (step * float(i)), centre + direction * (step * float(i + 1)), colour);
  }
  // Scale handles end in a small cross, move handles in an arrow head.
  for (int axis = 0; axis < 3; ++axis) {
    Float3 direction = Axis(axis), tip = centre + direction * (step * kAxisSegments);
    // Side and other span the two axes across the handle, 0.7 steps each way.
    Float3 side = Axis((axis + 1) % 3) * (step * 0.7f), other = Axis((axis + 2) % 3) * (step * 0.7f);
    uint32_t colour = axis == hovered ? kYellow : kAxisColours[axis];
    if (mode == kScale) {
      add(tip - side, tip + side, colour);
      add(tip - other, tip + other, colour);
    } else {
      // The arrow's base sits 1.5 steps back from the tip; four lines from the tip to base ± side
      // and ± other form the head.
      Float3 back = tip - direction * (step * 1.5f);
      add(tip, back + side, colour);
      add(tip, back - side, colour);
      add(tip, back + other, colour);
      add(tip, back - other, colour);
    }
  }
  Vertex halved[sizeof(axisVertices) / sizeof(Vertex)];
  // The same two passes as the circles: halved colours first, then full colours.
  for (int i = 0; i < count; ++i) halved[i] = lines[i], halved[i].colour = Halved(lines[i].colour);
  DrawEditorLines(device, halved, count / 2, false);
  DrawEditorLines(device, lines, count / 2, true);
}
