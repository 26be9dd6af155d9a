// PathNode: what the "CameraTrack" and "Track" node types share: a
// CameraPath, the node's own walking state, Start and Advance on a caller's
// cursor, the path's XML and the editor's drawing of target points.
#pragma once

#include "nodes/camera/camera_path.h"
#include "scene/scene_node.h"

class PanelControls;

// The control names of a path panel; a name the panel lacks is null.
struct PathPanelNames {
  const char* add;
  const char* del;
  const char* loop;
  const char* useTarget;
  const char* autoTangent;
  const char* useRotation;
  const char* applyToAll;
  const char* speed;
  const char* freezeTime;
  const char* rotSpeed;
};

class PathNode : public SceneNode {
 public:
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;

  int PointCount() const { return path.PointCount(); }
  // Both walk the node's walking state, which is left as the caller's cursor:
  // several followers may share one path, each bringing its own cursor.
  void Start(TrackCursor& cursor, int point);
  void Advance(TrackCursor& cursor, float seconds);

  // [SECTION] Editor
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  // The gizmo stands on the selected handle (or its point's target); with
  // nothing selected it is off.
  void ApplyManipulator() override;
  void PlaceManipulator() override;
  // A left press away from the gizmo selects the handle or target point
  // nearest the pointer on screen, within kPickReach of the view.
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  bool CanDragCopy() const override { return false; }  // a drag moves a handle, never the node

  // The handle nearest (fx, fy) (fractions of the view) under view x
  // projection, or -1; target is set when the hit is a point's target.
  int HandleAt(const Float4x4& view, const Float4x4& projection, float fx, float fy, bool& target) const;
  // Selects a handle (-1 none) and puts the gizmo on it.
  void SelectHandle(int index, bool target);
  // The selected point's number, or -1 when the selection is a control or none.
  int SelectedPoint() const;

  static constexpr float kPickReach = 0.03f;

  CameraPath path;
  TrackCursor walk;  // the walking state
  int selectedHandle = -1;
  bool targetSelected = false;  // the gizmo is on the selected point's target

 protected:
  virtual const PathPanelNames& PanelNames() const = 0;
  // Fills the panel's point controls from the selection.
  void ShowPointControls(PanelControls& panel);

 private:
  bool leftWasDown_ = false;
};
