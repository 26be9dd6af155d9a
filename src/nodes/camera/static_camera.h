// The "StaticCamera" node type: a fixed viewpoint (the node's position and
// rotation) that may drift randomly around its direction, shown by the
// SaverController for "time" seconds. Its values are a PropertySet.
#pragma once

#include <vector>

#include "nodes/camera/camera_marker.h"
#include "nodes/camera/shot_camera.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class StaticCamera : public SceneNode, public ShotCamera {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position and turn (where it looks); none while the
  // view looks through it (the gizmo would stand at the eye).
  void ApplyManipulator() override {
    if (!lookThrough) TakeFromGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart);
  }
  void PlaceManipulator() override {
    if (lookThrough)
      SwitchGizmoOff(*this);
    else
      GiveToGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart);
  }
  void Init() override;
  // A camera looked through gives the view back its own projection.
  void Release() override;
  void Update(float seconds, int tag) override;
  // The editor's keys while selected: F12 looks through the camera (the
  // projection takes its field of view) or back; U puts the camera where
  // the editor's view is, looking where the view looks.
  void HandleKeys(const InputState& input) override;
  // Play directs the view: the editor stops looking through.
  void OnPlayStart() override { SetLookThrough(false); }
  int Render(int unused, int order) override;
  // The trigger names it activates, for checking scenes.
  void ListCommandTargets(std::vector<const char*>& out) const override;

  // The direction of the node's rotation with the drift added.
  void ComputeAngles();
  // Looking through writes the view every frame and sets the projection
  // to the camera's field of view; off, the editor's own (kEditorViewFov).
  void SetLookThrough(bool on);

  void BeginShot() override { remaining = time; }
  float RemainingTime() const override { return remaining; }
  float ShotFov() const override { return fov; }
  const char* StartTriger() const override { return startTriger; }
  const char* EndTriger() const override { return endTriger; }
  void ComputeView(Viewpoint& view) override;

  // [SECTION] Properties
  float time = 3;
  float fov = 75;
  bool animate = false;
  float animSpeed = 1;
  float animRange = 3;
  char startTriger[kPropertyTextSize] = {};
  char endTriger[kPropertyTextSize] = {};

  // [SECTION] State
  float remaining = 0;
  float phase = 1;  // of the drift toward the next offsets, 1 down to 0
  float previousOffset[2] = {0, 0};  // yaw, pitch
  float nextOffset[2] = {0, 0};
  float yaw = 0, pitch = 0;
  bool lookThrough = false;  // the editor looks through the camera
  CameraMarker marker;
};
