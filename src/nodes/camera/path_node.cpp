// PathNode: walking through the node's state, the path XML, the editor's
// helper spheres at the points and target points, and the path editing the
// two path types share (panel buttons and boxes, handle picking, the gizmo).
#include "nodes/camera/path_node.h"

#include <cmath>
#include <cstdio>

#include "base/xml_values.h"
#include "render/render_device.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"

// Level 5 matches the level that CameraTrack uses for its own fields.
void PathNode::SaveProperties(XmlWriter& writer) { path.Save(writer, 5); }

void PathNode::LoadProperties(const TiXmlElement& properties) { path.Load(properties); }

void PathNode::Start(TrackCursor& cursor, int point) {
  // The caller's cursor is copied into walk, walked, and copied back. The caller keeps the result,
  // and walk is left holding the state of the last caller.
  walk = cursor;
  path.Start(walk, point);
  cursor = walk;
}

void PathNode::Advance(TrackCursor& cursor, float seconds) {
  walk = cursor;
  path.Advance(walk, seconds);
  cursor = walk;
}

int PathNode::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  // Nothing is drawn without a device or while the scene plays; the return value is 0 in every
  // case.
  if (!device.HasDevice() || ScenePlaying()) return 0;
  // Target points; the points themselves are drawn small so the curve can be
  // followed, and the controls only while the node is selected (they are
  // picked then).
  for (size_t i = 0; i < path.handles.size(); ++i) {
    const PathHandle& h = path.handles[i];
    // Handles at multiples of 3 are points; the two handles between each pair of points are Bezier
    // controls.
    bool point = i % 3 == 0;
    if (!point && !selected) continue;
    bool chosen = selected && int(i) == selectedHandle;
    // A target sphere has radius 0.25 and a colour of its own when this point's target is the
    // selection.
    if (point && h.useTPoint)
      device.DrawHelperSphere(h.tx + path.offset[0], h.ty + path.offset[1], h.tz + path.offset[2], 0.25f,
                              chosen && targetSelected ? 0xFFFF8080u : 0xAAFF0000u);
    Float3 p = path.HandlePosition(int(i));
    // The selected handle, unless its target is the selection, takes its own colour. Otherwise
    // controls, the points of a selected node and the points of an unselected node each have one
    // colour.
    uint32_t colour = chosen && !targetSelected ? 0xFF00FFFFu : !point ? 0x8800FF00u : selected ? 0xAAFFFF00u : 0x88FFFFFFu;
    device.DrawHelperSphere(p.x, p.y, p.z, point ? 0.15f : 0.1f, colour);
  }
  return 0;
}

// [SECTION] Editor

namespace {

PanelControls* PanelsOf(const SceneNode& node) {
  return node.GetScene() != nullptr ? node.Services().panels : nullptr;
}

// A null name means the panel lacks this box. With shown false, the text is empty, so the box
// clears when no point is selected.
void ShowNumber(PanelControls& panel, const char* name, float value, bool shown) {
  if (name == nullptr) return;
  char text[32] = "";
  if (shown) std::snprintf(text, sizeof(text), "%4.3f", double(value));
  panel.SetText(name, text);
}

bool Pressed(PanelControls& panel, const char* name) { return name != nullptr && panel.Pressed(name); }
bool Entered(PanelControls& panel, const char* name) { return name != nullptr && panel.IsEvent(name, 5); }

// Where a target point starts when switched on: a few units ahead of its
// point along the leaving control (along +x when there is none).
constexpr float kNewTargetDistance = 5.0f;

}  // namespace

int PathNode::SelectedPoint() const {
  // A selected control, or an index outside the handles, gives -1.
  if (selectedHandle < 0 || size_t(selectedHandle) >= path.handles.size() || selectedHandle % 3 != 0) return -1;
  int point = selectedHandle / 3;
  // A point number that is not below PointCount is a looped path's repeat at the last handle, and
  // it edits point 0.
  return point < path.PointCount() ? point : 0;  // a looped path's repeat stands for point 0
}

void PathNode::ShowPointControls(PanelControls& panel) {
  const PathPanelNames& names = PanelNames();
  int point = SelectedPoint();
  // With no point selected, h is null: the states show 0 and the number boxes empty.
  const PathHandle* h = point >= 0 ? &path.handles[size_t(3 * point)] : nullptr;
  // The loop state shows whatever is selected. useTarget is the only state name checked for null
  // here.
  panel.SetState(names.loop, path.looped ? 1 : 0);
  if (names.useTarget != nullptr) panel.SetState(names.useTarget, h != nullptr && h->useTPoint ? 1 : 0);
  panel.SetState(names.autoTangent, h != nullptr && h->autoGenTangent ? 1 : 0);
  panel.SetState(names.useRotation, h != nullptr && h->useRotation ? 1 : 0);
  ShowNumber(panel, names.speed, h != nullptr ? h->speed : 0, h != nullptr);
  ShowNumber(panel, names.freezeTime, h != nullptr ? h->freezeTime : 0, h != nullptr);
  ShowNumber(panel, names.rotSpeed, h != nullptr ? h->rotSpeed : 0, h != nullptr);
}

void PathNode::ShowPanel(bool show) {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr || !show) return;
  ShowPointControls(*panel);
}

void PathNode::CommitPanel() {
  PanelControls* panel = PanelsOf(*this);
  int point = SelectedPoint();
  if (panel == nullptr || point < 0) return;
  const PathPanelNames& names = PanelNames();
  PathHandle& h = path.handles[size_t(3 * point)];
  if (names.speed != nullptr) h.speed = ParseFloatText(panel->GetText(names.speed));
  if (names.freezeTime != nullptr) h.freezeTime = ParseFloatText(panel->GetText(names.freezeTime));
  if (names.rotSpeed != nullptr) h.rotSpeed = ParseFloatText(panel->GetText(names.rotSpeed));
  // A looped path's repeat walks with point 0's values.
  if (point == 0 && path.looped && path.handles.size() > 1) path.handles.back().speed = h.speed;
}

void PathNode::ReadPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  const PathPanelNames& names = PanelNames();
  bool changed = false;
  // Pressing enter in any number box commits all three. changed makes the panel and gizmo refresh
  // at the end.
  if (Entered(*panel, names.speed) || Entered(*panel, names.freezeTime) || Entered(*panel, names.rotSpeed)) {
    CommitPanel();
    changed = true;
  }
  int point = SelectedPoint();
  // On an empty path the first point is added and selected. Otherwise the new point goes after the
  // selected point and takes the selection. With no point selected on a non-empty path, nothing is
  // inserted.
  if (Pressed(*panel, names.add)) {
    CommitPanel();  // what was typed for the selected point is kept
    const Viewpoint& view = GetScene()->View();
    // Handles are stored before the offset, so the offset is taken off the eye.
    Float3 eye{view.xc - path.offset[0], view.yc - path.offset[1], view.zc - path.offset[2]};
    if (path.AddFirstPoint(eye, view.alpha, view.betta)) {
      SelectHandle(0, false);
    } else if (point >= 0) {
      path.InsertPointAfter(point, eye, view.alpha, view.betta);
      SelectHandle(3 * (point + 1), false);
    }
    changed = true;
  }
  // The selection is cleared only when DeletePoint removed something, since the handle indices
  // after it have shifted.
  if (Pressed(*panel, names.del) && point >= 0 && path.DeletePoint(point)) {
    SelectHandle(-1, false);
    changed = true;
  }
  if (Pressed(*panel, names.loop)) {
    // SetLooped may refuse, for example on a path of fewer than 5 handles. changed is set either
    // way, so the panel shows the real state.
    path.SetLooped(!path.looped);
    changed = true;
  }
  // Add, delete and loop may have shifted or removed the selected handle, so the point is read
  // again.
  point = SelectedPoint();  // the handles may have changed above
  if (point >= 0) {
    PathHandle& h = path.handles[size_t(3 * point)];
    if (Pressed(*panel, names.useTarget)) {
      h.useTPoint = !h.useTPoint;
      // A target at the origin is treated as never placed. Example: a point at (0,0,0) with its
      // leaving control at (0,0,7) gets its target at (0,0,5). A point without a following handle
      // gets its target along +x.
      if (h.useTPoint && h.tx == 0 && h.ty == 0 && h.tz == 0) {
        Float3 at{h.x, h.y, h.z};
        Float3 ahead = size_t(3 * point + 1) < path.handles.size()
                           ? Float3{path.handles[size_t(3 * point + 1)].x, path.handles[size_t(3 * point + 1)].y,
                                    path.handles[size_t(3 * point + 1)].z} - at
                           : Float3{};
        Float3 target = at + Normalized(ahead, {1, 0, 0}) * kNewTargetDistance;
        h.tx = target.x, h.ty = target.y, h.tz = target.z;
      }
      // Switching off a target that is the selection moves the selection to the point itself.
      if (!h.useTPoint && targetSelected) SelectHandle(selectedHandle, false);
      changed = true;
    }
    if (Pressed(*panel, names.autoTangent)) {
      h.autoGenTangent = !h.autoGenTangent;
      // Recompute moves the controls at once when automatic tangents are switched on.
      path.Recompute();
      changed = true;
    }
    if (Pressed(*panel, names.useRotation)) {
      h.useRotation = !h.useRotation;
      changed = true;
    }
    // The commit keeps what was typed for this point. source is a copy, because the loop also
    // overwrites this point. Every point handle, a looped path's repeat included, gets the values;
    // positions and targets stay.
    if (Pressed(*panel, names.applyToAll)) {
      CommitPanel();
      const PathHandle source = path.handles[size_t(3 * point)];
      for (size_t i = 0; i < path.handles.size(); i += 3) {
        PathHandle& other = path.handles[i];
        other.speed = source.speed;
        other.freezeTime = source.freezeTime;
        other.rotSpeed = source.rotSpeed;
        other.autoGenTangent = source.autoGenTangent;
        other.useRotation = source.useRotation;
      }
      // autoGenTangent may have changed on every point, so the controls are placed again.
      path.Recompute();
      changed = true;
    }
  }
  if (changed) {
    ShowPointControls(*panel);
    PlaceManipulator();
  }
}

void PathNode::SelectHandle(int index, bool target) {
  // An index outside the handles selects nothing. A target can be selected only on a point that
  // uses one.
  bool valid = index >= 0 && size_t(index) < path.handles.size();
  selectedHandle = valid ? index : -1;
  targetSelected = valid && target && index % 3 == 0 && path.handles[size_t(index)].useTPoint;
  PlaceManipulator();
  if (PanelControls* panel = PanelsOf(*this)) ShowPointControls(*panel);
}

void PathNode::PlaceManipulator() {
  if (manipulator == nullptr) return;
  // With nothing selected, the gizmo is switched off.
  if (selectedHandle < 0 || size_t(selectedHandle) >= path.handles.size()) {
    manipulator->enabled = false;
    return;
  }
  manipulator->enabled = true;
  const PathHandle& h = path.handles[size_t(selectedHandle)];
  Float3 p = targetSelected ? Float3{h.tx + path.offset[0], h.ty + path.offset[1], h.tz + path.offset[2]}
                            : path.HandlePosition(selectedHandle);
  manipulator->position[0] = p.x, manipulator->position[1] = p.y, manipulator->position[2] = p.z;
}

void PathNode::ApplyManipulator() {
  const TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr || !gizmo->enabled || selectedHandle < 0 || size_t(selectedHandle) >= path.handles.size())
    return;
  // The gizmo works in scene coordinates and the handles before the offset, so the offset is taken
  // off.
  Float3 to{gizmo->position[0] - path.offset[0], gizmo->position[1] - path.offset[1], gizmo->position[2] - path.offset[2]};
  if (targetSelected) {
    PathHandle& h = path.handles[size_t(selectedHandle)];
    h.tx = to.x, h.ty = to.y, h.tz = to.z;
    return;
  }
  // MoveHandle also carries a point's controls and a looped path's repeat.
  path.MoveHandle(selectedHandle, to);
}

int PathNode::HandleAt(const Float4x4& view, const Float4x4& projection, float fx, float fy, bool& target) const {
  // Points are row vectors multiplied by view then projection, so columns 0, 1 and 3 of the
  // product give clip x, y and w.
  Float4x4 m = MatrixMultiply(view, projection);
  int best = -1;
  // Starting at kPickReach means nothing farther than that fraction of the view is ever picked.
  float bestDistance = kPickReach;
  target = false;
  auto consider = [&](const Float3& p, int index, bool isTarget) {
    float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float cw = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (cw <= 0) return;  // behind the eye
    // Clip x and y in -1..1 become fractions 0..1 with y flipped so 0 is the top. For example, a
    // point at the centre of clip space lands at (0.5, 0.5).
    float sx = (cx / cw + 1) * 0.5f, sy = (1 - cy / cw) * 0.5f;
    float d = std::hypot(sx - fx, sy - fy);
    // Because of <=, a later candidate wins a tie; a target wins a tie with its own point, which
    // is considered first.
    if (d <= bestDistance) bestDistance = d, best = index, target = isTarget;
  };
  for (size_t i = 0; i < path.handles.size(); ++i) {
    const PathHandle& h = path.handles[i];
    consider(path.HandlePosition(int(i)), int(i), false);
    if (i % 3 == 0 && h.useTPoint) consider({h.tx + path.offset[0], h.ty + path.offset[1], h.tz + path.offset[2]}, int(i), true);
  }
  return best;
}

void PathNode::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  // Bit 1 of input3 is the left button. Comparing it with the last call finds the press itself, so
  // holding the button does not pick again.
  bool left = (input3 & 1) != 0;
  bool pressed = left && !leftWasDown_;
  leftWasDown_ = left;
  if (!pressed || GetScene() == nullptr) return;
  // A press on the gizmo's axes is its drag, not a pick.
  if (manipulator != nullptr && manipulator->enabled && (manipulator->dragging || manipulator->HoveredAxis() >= 0)) return;
  const RenderDevice& device = Services().device;
  bool target = false;
  int index = HandleAt(device.GetView(), device.GetProjection(), x, y, target);
  if (index < 0) return;
  SelectHandle(index, target);
  // The pick captures the input, so the press is not also used elsewhere.
  inputCaptured = true;
}
